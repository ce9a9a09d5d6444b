// ThreeWaySheetComparator::Compare at two processors on three 100,000 x 20
// sheets: an origin, and two sides each with 1% of the cells changed, 0.3% of
// the rows inserted and 0.3% deleted and one block of 100 rows moved, and some
// rows that both sides edited (the same change on half of them, different
// changes on the others). The two-way SheetComparator on the origin and side A
// (and on the origin and side B), in the same run, is the yardstick: the
// three-way comparison runs two such comparisons and composes them. The CPU
// column is the whole process's, which a busy machine disturbs less than the
// wall clock. Run each alone for its peak memory:
//   ThreeWaySheetBench --benchmark_filter=ThreeWaySheets
//   ThreeWaySheetBench --benchmark_filter=TwoWaySheets

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <random>
#include <string>
#include <vector>

#include "BenchSheets.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Comparison::ThreeWay::ThreeWayClass;
using Ruvex::Core::Comparison::ThreeWay::ThreeWaySheetComparator;

namespace {

using BenchSheets::PeakMegabytes;
using BenchSheets::Row;

constexpr int kRows = 100'000;
constexpr int kColumns = 20;

struct Triple {
  SheetPtr o, a, b;
};

// Edits both sides make to the same rows before their own edits: every
// 500th row gets one cell changed, the same way on both sides for even rows.
void EditTheSameRows(std::vector<Row>& a, std::vector<Row>& b) {
  for (std::size_t r = 250; r < a.size(); r += 500) {
    const std::size_t c = 1 + r % (kColumns - 1);
    a[r][c] = "both" + std::to_string(r);
    b[r][c] = (r / 500) % 2 == 0 ? a[r][c] : "other" + std::to_string(r);
  }
}

const Triple& Sheets() {
  static const Triple triple = [] {
    std::mt19937_64 random(7);
    std::vector<Row> origin;
    origin.reserve(kRows);
    for (int r = 0; r < kRows; ++r) origin.push_back(BenchSheets::MakeRow(random, r, kColumns));
    std::vector<Row> a = origin, b = origin;
    EditTheSameRows(a, b);
    std::mt19937_64 randomA(11), randomB(13);
    a = BenchSheets::Edit(randomA, std::move(a), kColumns, {}, 1'000'000);
    BenchSheets::Edits editsB;
    editsB.movedBlock = 80;
    b = BenchSheets::Edit(randomB, std::move(b), kColumns, editsB, 2'000'000);
    return Triple{BenchSheets::ToSheet(origin, "O"), BenchSheets::ToSheet(a, "A"), BenchSheets::ToSheet(b, "B")};
  }();
  return triple;
}

void ThreeWaySheets(benchmark::State& state) {
  const Triple& sheets = Sheets();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  const double dataMegabytes = PeakMegabytes();
  Ruvex::Core::Comparison::ThreeWay::ThreeWaySheetComparison::Ptr result;
  for (auto _ : state) {
    result = ThreeWaySheetComparator::Compare(sheets.o, sheets.a, sheets.b, ComparisonOptions{});
    benchmark::DoNotOptimize(result);
  }
  int same = 0, conflicts = 0;
  for (const ThreeWayClass c : result->Classes()) {
    same += c == ThreeWayClass::Same;
    conflicts += c == ThreeWayClass::Conflict;
  }
  state.counters["cells"] = static_cast<double>(result->Cells.size());
  state.counters["rows"] = static_cast<double>(result->Rows.size());
  state.counters["same"] = same;
  state.counters["conflicts"] = conflicts;
  state.counters["data_MB"] = dataMegabytes;
  state.counters["peak_MB"] = PeakMegabytes();
}

void TwoWaySheets(benchmark::State& state) {
  const Triple& sheets = Sheets();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  const double dataMegabytes = PeakMegabytes();
  SheetComparison::Ptr result;
  for (auto _ : state) {
    result = SheetComparator::Compare(sheets.o, state.range(0) == 0 ? sheets.a : sheets.b, ComparisonOptions{});
    benchmark::DoNotOptimize(result);
  }
  state.counters["changed_cells"] = static_cast<double>(result->DiffCells.size());
  state.counters["data_MB"] = dataMegabytes;
  state.counters["peak_MB"] = PeakMegabytes();
}

// The composition alone, on the two halves computed once beforehand.
void Composition(benchmark::State& state) {
  const Triple& sheets = Sheets();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  const auto oa = SheetComparator::Compare(sheets.o, sheets.a, ComparisonOptions{});
  const auto ob = SheetComparator::Compare(sheets.o, sheets.b, ComparisonOptions{});
  Ruvex::Core::Comparison::ThreeWay::ThreeWaySheetComparison::Ptr result;
  for (auto _ : state) {
    result = ThreeWaySheetComparator::Compose(oa, ob, false, {}, sheets.o);
    benchmark::DoNotOptimize(result);
  }
  state.counters["cells"] = static_cast<double>(result->Cells.size());
}

}  // namespace

BENCHMARK(Composition)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Argument 0 compares the origin with A, 1 with B: the two halves of the three-way comparison.
BENCHMARK(TwoWaySheets)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(ThreeWaySheets)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);
