// The pairing costs of the line cost model alone, on one thread: the rows of
// a 100,000 x 20 pair (1% changed cells, 0.3% inserted and deleted rows, a
// moved block) over a band of 257 lines as the banded aligner asks for them,
// keyed by content and by position through the column pairing; and the full
// table of its 20 columns, keyed by content and through the row pairing. The
// band rows also of a 1,000,000 x 20 pair, where the key index outgrows the
// caches: the cost per cell should not grow with the rows.
// A fingerprint of the cost bits tells that a faster kernel answers the same.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <vector>

#include "BenchSheets.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/SheetMatcher.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Pairing;

namespace {

constexpr int HalfBand = 128;

struct Pair {
  std::shared_ptr<const Ruvex::Core::Model::Sheet> a, b;
  SheetMatcher::Pairings pairings;
};

const Pair& EditedPair(int rowCount) {
  static std::map<int, Pair> pairs;
  if (const auto found = pairs.find(rowCount); found != pairs.end()) return found->second;
  const Pair& pair = pairs[rowCount] = [rowCount] {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
    Ruvex::Core::Common::ProcessorCount::Override processors(2);
    std::mt19937_64 random(1);
    std::vector<BenchSheets::Row> rows;
    for (int r = 0; r < rowCount; ++r) rows.push_back(BenchSheets::MakeRow(random, r, 20));
    Pair p;
    p.a = BenchSheets::ToSheet(rows, "A");
    p.b = BenchSheets::ToSheet(BenchSheets::Edit(random, std::move(rows), 20, {}, 10 * rowCount), "B");
    const SheetGrid a(p.a), b(p.b);
    ProductLineCostModel model(ComparisonOptions{}, true);
    p.pairings = SheetMatcher::Match(a, b, ComparisonOptions{}, model, nullptr, nullptr);
    return p;
  }();
  return pair;
}

// FNV-1a over the bits of the costs, folded to 32 bits so a counter keeps it exactly.
struct Fingerprint {
  std::uint64_t hash = 14695981039346656037ull;
  void Mix(double cost) { hash = (hash ^ std::bit_cast<std::uint64_t>(cost)) * 1099511628211ull; }
  double Value() const { return static_cast<double>(static_cast<std::uint32_t>(hash ^ (hash >> 32))); }
};

void Run(benchmark::State& state, Axis axis, bool throughPairing, int rowCount = 100'000) {
  const Pair& pair = EditedPair(rowCount);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 1);
  Ruvex::Core::Common::ProcessorCount::Override processors(1);
  const SheetGrid a(pair.a), b(pair.b);
  ProductLineCostModel model(ComparisonOptions{}, true);
  const Pairing& cross = axis == Axis::Row ? pair.pairings.second : pair.pairings.first;
  const LineMatchingProblem problem = model.Build(axis, a, b, throughPairing ? &cross : nullptr);
  const auto& linesA = problem.LinesA;
  const auto& linesB = problem.LinesB;
  const int n = static_cast<int>(linesA.size()), m = static_cast<int>(linesB.size());
  Fingerprint fingerprint;
  std::size_t cells = 0;
  for (auto _ : state) {
    fingerprint = {};
    cells = 0;
    if (axis == Axis::Row) {
      const auto rows = problem.DiffRows(linesA, linesB);
      std::vector<double> out(2 * HalfBand + 1);
      for (int i = 0; i < n; ++i) {
        const int from = std::max(0, i - HalfBand), to = std::min(m - 1, i + HalfBand);
        if (from > to) continue;
        rows(i, from, to, out.data());
        for (int j = from; j <= to; ++j) fingerprint.Mix(out[static_cast<std::size_t>(j - from)]);
        cells += static_cast<std::size_t>(to - from + 1);
      }
    } else {
      for (const auto& x : linesA)
        for (const auto& y : linesB) fingerprint.Mix(problem.Diff(x, y)), ++cells;
    }
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["fingerprint"] = fingerprint.Value();
}

void BandRowsByContent(benchmark::State& state) { Run(state, Axis::Row, false, static_cast<int>(state.range(0))); }
void BandRowsByPosition(benchmark::State& state) { Run(state, Axis::Row, true, static_cast<int>(state.range(0))); }
void ColumnsByContent(benchmark::State& state) { Run(state, Axis::Column, false); }
void ColumnsByPosition(benchmark::State& state) { Run(state, Axis::Column, true); }

}  // namespace

BENCHMARK(BandRowsByContent)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BandRowsByPosition)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(ColumnsByContent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ColumnsByPosition)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
