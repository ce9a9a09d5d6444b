// A two-way book report of many differences, built and saved: the changed
// cells of one sheet pair, one report row each (values, one with a comment
// change, some struck). Counters: the heap the built workbook holds per
// difference (a constant figure across sizes shows linear growth), the
// saved file size, and the part of the time spent building (the rest saves).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Localization/Loc.h"

namespace {

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Model::Cell;
using namespace Ruvex::Excel::Report;

BookComparison MakeComparison(int differences) {
  std::vector<CellPair> cells;
  cells.reserve(static_cast<std::size_t>(differences));
  for (int i = 0; i < differences; ++i) {
    const int row = i / 4;
    const int column = i % 4;
    Cell a(row, column, "value " + std::to_string(i * 7),
           i % 10 == 0 ? std::optional<std::string>("note") : std::nullopt);
    Cell b(row, column, "changed value " + std::to_string(i * 11), std::nullopt, std::nullopt,
           i % 20 == 0 ? std::optional<std::string>("0-7") : std::nullopt);
    cells.push_back({std::move(a), std::move(b)});
  }
  const auto empty = std::make_shared<const std::vector<Ruvex::Core::Model::SheetObject>>();
  auto sheet = std::make_shared<SheetComparison>();
  sheet->Sheets = {std::make_shared<Ruvex::Core::Model::Sheet>("Data", std::vector<Cell>{}, empty),
                   std::make_shared<Ruvex::Core::Model::Sheet>("Data", std::vector<Cell>{}, empty)};
  sheet->DiffCells = SharedList<CellPair>(std::move(cells));
  BookComparison book;
  book.SheetPairs = SharedList<SheetPairComparison>({{"Data", "Data", sheet}});
  return book;
}

void BM_BookReport(benchmark::State& state) {
  Ruvex::Localization::Loc::SetLanguage("en");
  const int differences = static_cast<int>(state.range(0));
  const BookComparison book = MakeComparison(differences);
  const auto folder = std::filesystem::temp_directory_path() / ("ruvex-bench-" + std::to_string(::getpid()));
  const auto workDir = folder / "20260101-120000-000-b4kz";
  std::filesystem::create_directories(workDir);
  const LocalDateTime time = std::chrono::local_days{std::chrono::year{2026} / 1 / 1};
  std::size_t heldBytes = 0;
  std::uintmax_t fileBytes = 0;
  int n = 0;
  double buildSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto before = mallinfo2().uordblks;
    ReportWorkbook wb = BookReportBuilder::Build(book, "/books/a.xlsx", "/books/b.xlsx", workDir.string(), time);
    heldBytes = mallinfo2().uordblks - before;
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto path = workDir / ("report-" + std::to_string(n++) + ".xlsx");
    wb.Save(path.string());
    state.PauseTiming();
    fileBytes = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  state.counters["held_bytes_per_diff"] = static_cast<double>(heldBytes) / differences;
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
  state.counters["build_ms"] = buildSeconds * 1e3 / n;
}
BENCHMARK(BM_BookReport)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
