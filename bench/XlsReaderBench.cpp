// Reading speed of a large legacy workbook: 65,536 rows x 20 columns, ten
// columns of shared strings and ten of numbers, written by python3-xlwt.
// Counters: cells/s, the peak resident memory of one read, and, measured in
// the same run on the same file, the seconds python3-xlrd takes to read it
// (xlrd_s) and how many times faster this reader is (vs_xlrd).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/PeakMemory.h"

namespace {

constexpr int kRows = 65536;
constexpr int kColumns = 20;

std::string RunPython(const std::string& script) {
  const std::string command = "/usr/bin/python3 -c '" + script + "'";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  return out;
}

std::string MakeWorkbook() {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / "ruvex-bench-65536x20-v1.xls";
  if (fs::exists(path)) return path.string();
  const fs::path partial = path.string() + ".part";
  RunPython(
      "import xlwt\n"
      "wb = xlwt.Workbook()\n"
      "ws = wb.add_sheet(\"Data\")\n"
      "for r in range(" +
      std::to_string(kRows) +
      "):\n"
      "    row = ws.row(r)\n"
      "    for c in range(" +
      std::to_string(kColumns) +
      "):\n"
      "        row.set_cell_text(c, \"Item %d of the list\" % ((r * 7 + c * 13) % 200000)) if c % 2 == 0 "
      "else row.set_cell_number(c, r * 1.25 + c / 7.0)\n"
      "    if r % 1000 == 0: ws.flush_row_data()\n"
      "wb.save(\"" +
      partial.string() + "\")\n");
  fs::rename(partial, path);
  return path.string();
}

double XlrdSeconds(const std::string& path) {
  const std::string out = RunPython(
      "import time, xlrd\n"
      "t = time.perf_counter()\n"
      "b = xlrd.open_workbook(\"" +
      path +
      "\")\n"
      "print(time.perf_counter() - t)\n");
  return out.empty() ? -1 : std::stod(out);
}

using Ruvex::Excel::Testing::PeakResidentKb;
using Ruvex::Excel::Testing::ResetPeak;

void BM_ReadLargeXls(benchmark::State& state) {
  const std::string path = MakeWorkbook();
  std::size_t cells = 0;
  long peakKb = 0;
  double seconds = 0;
  for (auto _ : state) {
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    Ruvex::Excel::BookReadDiagnostics diagnostics = Ruvex::Excel::BookReadDiagnostics::Empty();
    bool uses1904 = false;
    auto sheets = Ruvex::Excel::ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, uses1904);
    cells = sheets.at(0)->Cells().size();
    benchmark::DoNotOptimize(sheets);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakKb = std::max(peakKb, PeakResidentKb());
  }
  const double perRead = seconds / static_cast<double>(state.iterations());
  const double xlrd = XlrdSeconds(path);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(cells));
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["xlrd_s"] = xlrd;
  state.counters["vs_xlrd"] = xlrd > 0 && perRead > 0 ? xlrd / perRead : 0;
}
BENCHMARK(BM_ReadLargeXls)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
