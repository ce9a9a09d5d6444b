// Building and saving a report sheet of many difference rows, as the two-way
// book sheet writes them (four text cells per row, a handful of formats).
// Counters: heap held by the built workbook per row (linear growth shows as a
// constant figure across sizes).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>

#include "Ruvex.Excel/Report/ReportWorkbook.h"

namespace {

using namespace Ruvex::Excel::Report;

void BuildRows(ReportSheet& sheet, int rows) {
  static const CellFormat label = CellFormat::Parse(
      "fill=theme9~0.8 left=thin:auto top=thin:auto bottom=thin:auto horizontal=right vertical=center shrinkToFit=1 "
      "numFmt=@\\ ");
  static const CellFormat value = CellFormat::Parse(
      "left=hair:auto bottom=thin:auto horizontal=left vertical=center wrapText=1 numFmt=@");
  for (int i = 0; i < rows; ++i) {
    const std::string address = "C" + std::to_string(i + 1);
    sheet.AddRow(1)
        .Text(2, address, label)
        .Text(3, "old value " + std::to_string(i * 7), value)
        .Text(4, address, label)
        .Text(5, "new value " + std::to_string(i * 11), value);
  }
}

void BM_ReportWriter(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const auto folder = std::filesystem::temp_directory_path() / ("ruvex-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::size_t heldBytes = 0;
  int n = 0;
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    ReportWorkbook wb;
    BuildRows(wb.Sheets()[0], rows);
    heldBytes = mallinfo2().uordblks - before;
    const auto path = folder / ("report-" + std::to_string(n++) + ".xlsx");
    wb.Save(path.string());
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  state.counters["held_bytes_per_row"] = static_cast<double>(heldBytes) / rows;
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ReportWriter)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
