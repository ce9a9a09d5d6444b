// SheetComparator::Compare at two processors on a 100,000 x 20 pair: 1% of the
// cells changed, 0.3% of the rows inserted and 0.3% deleted, and one block of
// 100 rows moved; alignment, moves, changed cells, unknown cells and scores.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSheets.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/DiffExtractor.h"
#include "Ruvex.Core/Comparison/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/SheetComparator.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Model::Cell;

namespace {

using BenchSheets::PeakMegabytes;

// The alignment benchmark's edited pair.
std::pair<SheetPtr, SheetPtr> Pair() {
  std::mt19937_64 random(1);
  std::vector<BenchSheets::Row> rows;
  for (int r = 0; r < 100'000; ++r) rows.push_back(BenchSheets::MakeRow(random, r, 20));
  SheetPtr a = BenchSheets::ToSheet(rows, "A");
  return {a, BenchSheets::ToSheet(BenchSheets::Edit(random, std::move(rows), 20, {}, 1'000'000), "B")};
}

void EditedPair(benchmark::State& state) {
  const auto [a, b] = Pair();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  const double dataMegabytes = PeakMegabytes();
  SheetComparison::Ptr result;
  for (auto _ : state) {
    result = SheetComparator::Compare(a, b, ComparisonOptions{});
    benchmark::DoNotOptimize(result);
  }
  state.counters["changed_cells"] = static_cast<double>(result->DiffCells.size());
  state.counters["moved_rows"] = static_cast<double>(result->MovedRows.size());
  state.counters["deleted_rows"] = static_cast<double>(result->RedundantRows.A.size());
  state.counters["inserted_rows"] = static_cast<double>(result->RedundantRows.B.size());
  state.counters["data_MB"] = dataMegabytes;
  state.counters["peak_MB"] = PeakMegabytes();
}

// Everything after the alignment, on the true row pairing (rows are known by
// their ids): row moves with rarity weights, changed and unknown cells, scores.
void AfterAlignment(benchmark::State& state) {
  const auto [a, b] = Pair();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  const SheetGrid gridA(a), gridB(b);
  std::unordered_map<std::string, int> rowOfId;
  for (const Cell& c : b->Cells())
    if (c.Column() == 0) rowOfId.emplace(c.Content(), c.Row());
  // The longest run of ids in the same order on both sides is the row pairing.
  std::vector<std::pair<int, int>> byId;  // (A row, B row)
  for (const Cell& c : a->Cells())
    if (c.Column() == 0)
      if (const auto it = rowOfId.find(c.Content()); it != rowOfId.end()) byId.emplace_back(c.Row(), it->second);
  std::vector<int> tails, tailAt, previous(byId.size(), -1);
  for (int i = 0; i < static_cast<int>(byId.size()); ++i) {
    const int k = static_cast<int>(std::lower_bound(tails.begin(), tails.end(), byId[static_cast<std::size_t>(i)].second) - tails.begin());
    if (k == static_cast<int>(tails.size())) tails.push_back(0), tailAt.push_back(0);
    tails[static_cast<std::size_t>(k)] = byId[static_cast<std::size_t>(i)].second;
    tailAt[static_cast<std::size_t>(k)] = i;
    previous[static_cast<std::size_t>(i)] = k > 0 ? tailAt[static_cast<std::size_t>(k - 1)] : -1;
  }
  std::vector<int> partner(static_cast<std::size_t>(a->RowCount()), -1);
  for (int i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = previous[static_cast<std::size_t>(i)])
    partner[static_cast<std::size_t>(byId[static_cast<std::size_t>(i)].first)] = byId[static_cast<std::size_t>(i)].second;
  Ruvex::Core::Matching::Pairing rows, columns;
  int lastB = -1;
  for (int r = 0; r < a->RowCount(); ++r) {
    const int pb = partner[static_cast<std::size_t>(r)];
    if (pb < 0) {
      rows.push_back({r, -1});
      continue;
    }
    for (int q = lastB + 1; q < pb; ++q) rows.push_back({-1, q});
    rows.push_back({r, pb});
    lastB = pb;
  }
  for (int q = lastB + 1; q < b->RowCount(); ++q) rows.push_back({-1, q});
  for (int c = 0; c < 20; ++c) columns.push_back({c, c});
  const double dataMegabytes = PeakMegabytes();
  std::size_t changed = 0, moved = 0;
  for (auto _ : state) {
    const ComparisonOptions options;
    auto t0 = std::chrono::steady_clock::now();
    const auto lap = [&](const char* what) {
      const auto t = std::chrono::steady_clock::now();
      if (std::getenv("RUVEX_BENCH_LAPS"))
        fprintf(stderr, "%s %.0f ms\n", what, std::chrono::duration<double, std::milli>(t - t0).count());
      t0 = t;
    };
    // As in a comparison, the weights come from the alignment's cost model.
    ProductLineCostModel model(options, true);
    const auto& weightsA = model.CellWeights(gridA, true);
    const auto& weightsB = model.CellWeights(gridB, false);
    lap("weights");
    const MatchedLines matchedColumns = MatchedLines::Of(columns);
    const auto eval = SheetComparator::BuildRowEval(gridA, gridB, matchedColumns, false, options,
                                                    CellTally::FromList(gridA, weightsA), CellTally::FromList(gridB, weightsB));
    const auto [onlyA, onlyB] = SheetComparator::Redundant(rows);
    const auto moves = SheetComparator::DetectAxisMoves(
        rows, onlyA, onlyB, eval, options, options.MoveMinAgreeRarity, nullptr,
        [&](int r) { return !gridA.Row(r).empty(); }, [&](int r) { return !gridB.Row(r).empty(); });
    lap("moves");
    std::vector<CellPair> diffs;
    const auto scores = ScoreCalculator::ComputeWithDiffs(gridA, gridB, moves.Pairing, columns, false, {}, {}, diffs);
    DiffExtractor::Extract(gridA, gridB, SheetComparator::AsMatched(moves.Moved), columns, false, {}, {}, diffs);
    const auto unknown = UnknownCellExtractor::Extract(gridA, gridB, moves.Pairing, columns, moves.Moved, {}, {}, {});
    lap("changed cells, unknown cells and scores");
    changed = diffs.size();
    moved = moves.Moved.size();
    benchmark::DoNotOptimize(scores);
    benchmark::DoNotOptimize(unknown);
  }
  state.counters["changed_cells"] = static_cast<double>(changed);
  state.counters["moved_rows"] = static_cast<double>(moved);
  state.counters["data_MB"] = dataMegabytes;
  state.counters["peak_MB"] = PeakMegabytes();
}

}  // namespace

BENCHMARK(AfterAlignment)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(EditedPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
