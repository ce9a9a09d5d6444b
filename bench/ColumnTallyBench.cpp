// Counting the agreement of a tall sheet's matched column pairs before move
// detection, on the export-shaped 100,000 x 20 pair (rows paired in order, the
// columns one to one), on one thread:
//
//   PerPairWalks:     a walk down each pair's two columns (the way for few rows)
//   OneWalkAlongRows: every pair at once, along the matched rows

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "ExportPair.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Sheets/CellTally.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"

namespace {

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Pairing;

struct TallPair {
  std::shared_ptr<const Ruvex::Core::Model::Sheet> A, B;
  std::unique_ptr<SheetGrid> GridA, GridB;
  MatchedLines Rows;
  Pairing Columns;
};

const TallPair& Pair() {
  static const TallPair pair = [] {
    const auto [a, b] = ExportPair::Make();
    const ComparisonOptions options;
    TallPair p;
    p.A = Ruvex::UseCase::BookComparisonRunner::Read(a, options, std::nullopt, true).Sheets.front();
    p.B = Ruvex::UseCase::BookComparisonRunner::Read(b, options, std::nullopt, true).Sheets.front();
    p.GridA = std::make_unique<SheetGrid>(p.A);
    p.GridB = std::make_unique<SheetGrid>(p.B);
    Pairing rows;
    const int paired = std::min(p.A->RowCount(), p.B->RowCount());
    for (int r = 0; r < paired; ++r) rows.push_back({r, r});
    p.Rows = MatchedLines::Of(rows);
    for (int c = 0; c < std::min(p.A->ColumnCount(), p.B->ColumnCount()); ++c) p.Columns.push_back({c, c});
    return p;
  }();
  return pair;
}

void BM_PerPairWalks(benchmark::State& state) {
  const TallPair& p = Pair();
  const Ruvex::Core::Common::ProcessorCount::Override processors(1);
  for (auto _ : state)
    for (const auto& c : p.Columns)
      benchmark::DoNotOptimize(CellTally::ColumnPair(*p.GridA, *p.GridB, c.A, c.B, p.Rows, false));
}

void BM_OneWalkAlongRows(benchmark::State& state) {
  const TallPair& p = Pair();
  const Ruvex::Core::Common::ProcessorCount::Override processors(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(CellTally::ColumnPairsByRows(*p.GridA, *p.GridB, p.Columns, p.Rows, false));
}

BENCHMARK(BM_PerPairWalks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWalkAlongRows)->Unit(benchmark::kMillisecond);

}  // namespace
