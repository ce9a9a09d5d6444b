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
#include "bench/support/LargeXlsWorkbook.h"

namespace {

using Ruvex::Bench::LargeXlsWorkbook;
using Ruvex::Bench::RunPython;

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
  const std::string path = LargeXlsWorkbook();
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
