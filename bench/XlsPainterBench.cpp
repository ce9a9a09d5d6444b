// Painting a large legacy workbook: the 65,536 x 20 workbook of the reader's
// benchmark with 10,000 differing cells spread over it, painted in memory and
// saved as a new file. Argument 0: the cells exist (styles change in place);
// 1: they lie in ten columns beside the data, so each is created and the
// cell table is rebuilt. Counters: the peak resident memory of one paint,
// the size of the source file, its cells and the cells painted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <unordered_set>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"
#include "Ruvex.Excel/tests/PeakMemory.h"
#include "bench/support/LargeXlsWorkbook.h"

namespace {

using Ruvex::Excel::Testing::PeakResidentKb;
using Ruvex::Excel::Testing::ResetPeak;
using namespace Ruvex::Excel;

constexpr int kDifferences = 10000;

SheetPlans DifferencePlans(bool newCells) {
  std::mt19937 random(40);
  std::unordered_set<std::string, TextHash, std::equal_to<>> cells;
  while (cells.size() < static_cast<std::size_t>(kDifferences))
    cells.insert(Ruvex::Core::Model::A1::ToAddress(
        static_cast<int>(random() % Ruvex::Bench::kLargeXlsRows),
        static_cast<int>(random() % Ruvex::Bench::kLargeXlsColumns) + (newCells ? Ruvex::Bench::kLargeXlsColumns : 0)));
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->DiffCellAddresses = TextSet(std::move(cells));
  plan->HasDiff = true;
  return std::make_shared<const std::map<std::string, SheetPlanPtr>>(
      std::map<std::string, SheetPlanPtr>{{"Data", plan}});
}

void BM_PaintLargeXls(benchmark::State& state) {
  namespace fs = std::filesystem;
  const std::string path = Ruvex::Bench::LargeXlsWorkbook();
  const SheetPlans plans = DifferencePlans(state.range(0) == 1);
  const fs::path out = fs::temp_directory_path() / "ruvex-bench-painted.xls";
  long peakKb = 0;
  for (auto _ : state) {
    fs::remove(out);
    ResetPeak();
    auto src = WorkbookCrypto::TryOpenLegacyXls(path, std::nullopt);
    const XlsPainter::Copy copy = XlsPainter::Paint(
        *src, {plans, PaintColors::Default(), PaintViewSpec::Default(), PaintRevealSpec::None(), false});
    XlsPainter::Save(copy.Bytes, out.string());
    benchmark::DoNotOptimize(copy);
    peakKb = std::max(peakKb, PeakResidentKb());
  }
  fs::remove(out);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
  state.counters["cells"] = static_cast<double>(Ruvex::Bench::kLargeXlsRows) * Ruvex::Bench::kLargeXlsColumns;
  state.counters["painted"] = kDifferences;
}
BENCHMARK(BM_PaintLargeXls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
