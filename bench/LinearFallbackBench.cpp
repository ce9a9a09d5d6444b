// The alignment of 40,000 against 60,000 rows, at two processors: in the fast
// mode without a band the full table (40,001 x 60,001) exceeds the table
// limit and the linear-memory aligner answers, with a table-limit notice; in
// the memory-saving mode the band is tried within its budget first.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include "BenchSheets.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/AxisMatcher.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"

using namespace Ruvex::Core::Comparison;

namespace {

struct SheetPair {
  std::shared_ptr<const Ruvex::Core::Model::Sheet> a, b;
};

// B holds A's 40,000 rows in order with 20,000 new rows spread between them.
const SheetPair& Sheets() {
  static const SheetPair pair = [] {
    std::mt19937_64 random(3);
    std::vector<BenchSheets::Row> rowsA, rowsB;
    for (int r = 0; r < 40'000; ++r) rowsA.push_back(BenchSheets::MakeRow(random, r, 5));
    long long next = 1'000'000;
    for (const auto& row : rowsA) {
      rowsB.push_back(row);
      if (random() % 2) rowsB.push_back(BenchSheets::MakeRow(random, next++, 5));
    }
    while (rowsB.size() < 60'000) rowsB.push_back(BenchSheets::MakeRow(random, next++, 5));
    rowsB.resize(60'000);
    return SheetPair{BenchSheets::ToSheet(rowsA, "A"), BenchSheets::ToSheet(rowsB, "B")};
  }();
  return pair;
}

void Align(benchmark::State& state, MemoryMode mode, bool disableBanding) {
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  const SheetGrid a(Sheets().a), b(Sheets().b);
  Ruvex::Core::Matching::Pairing columns;
  for (int c = 0; c < 5; ++c) columns.push_back({c, c});
  int notices = 0, tableLimit = 0;
  std::size_t matched = 0;
  for (auto _ : state) {
    const ComparisonOptions options;
    ProductLineCostModel model(options, true);
    const auto pairs = AxisMatcher::Match({.Which = Axis::Row,
                                           .GridA = a,
                                           .GridB = b,
                                           .OtherPairing = &columns,
                                           .ConsiderGaps = true,
                                           .CostModel = model,
                                           .MemoryMode = mode,
                                           .DisableBanding = disableBanding,
                                           .BandBudgetBytes = options.SaveMemoryBandBudgetBytes,
                                           .EmptyRunThreshold = options.EmptyRunThreshold,
                                           .OnFallback = [&](LowMemoryReason reason, std::exception_ptr) {
                                             ++notices;
                                             tableLimit += reason == LowMemoryReason::TableLimit;
                                           }});
    matched = static_cast<std::size_t>(
        std::count_if(pairs.begin(), pairs.end(), [](const auto& c) { return c.IsMatched(); }));
  }
  state.counters["matched_rows"] = static_cast<double>(matched);
  state.counters["notices"] = notices;
  state.counters["table_limit_notices"] = tableLimit;
  state.counters["peak_MB"] = BenchSheets::PeakMegabytes();
}

void FastModeTableLimit(benchmark::State& state) { Align(state, MemoryMode::Fast, true); }
void SaveMemoryWithinBandBudget(benchmark::State& state) { Align(state, MemoryMode::SaveMemory, false); }

}  // namespace

BENCHMARK(FastModeTableLimit)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(SaveMemoryWithinBandBudget)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
