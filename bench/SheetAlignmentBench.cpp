// Aligning two sheets and finding their moved rows and columns, at two and
// eight processors: a 100,000 x 20 pair with 1% changed cells, 0.3% inserted and
// 0.3% deleted rows and one moved block of 100 rows; and two identical
// 50,000 x 100 sheets.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <unordered_map>

#include "BenchSheets.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/SheetMatcher.h"
#include "Ruvex.Core/Comparison/Moves/MoveDetector.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Pairing;

namespace {

// A fingerprint of the pairings and moves, to tell that a faster engine
// still answers exactly as before (FNV-1a, 32 bits: a counter keeps it exactly).
std::uint32_t Fingerprint(const SheetMatcher::Pairings& pairings, const std::vector<LineMatchQuality>& moves) {
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](int value) {
    // Mixes the four bytes of the value, lowest first: 258 goes in as 2, 1, 0, 0. The cast to
    // unsigned makes -1, the mark of a missing side, go in as four 0xFF bytes.
    for (int shift = 0; shift < 32; shift += 8)
      hash = (hash ^ ((static_cast<std::uint32_t>(value) >> shift) & 0xFFu)) * 16777619u;
  };
  for (const auto* pairing : {&pairings.first, &pairings.second}) {
    // The length goes in before the entries, so a pair that passes from the row list to the column
    // list changes the hash.
    mix(static_cast<int>(pairing->size()));
    for (const auto& c : *pairing) mix(c.A), mix(c.B);
  }
  for (const auto& m : moves) mix(m.IndexA), mix(m.IndexB), mix(m.Agree), mix(m.Diff);
  return hash;
}

// Row moves as a sheet comparison scores them: cells of matched columns,
// weighed with rarity; agree / (agree + 3 x differ).
std::vector<LineMatchQuality> DetectRowMoves(const SheetGrid& a, const SheetGrid& b, const SheetMatcher::Pairings& p,
                                             ProductLineCostModel& model, const ComparisonOptions& options) {
  // Maps a column of A to its partner in B; -1 marks a column without one, whose cells the
  // evaluator skips.
  std::vector<int> columnOf(static_cast<std::size_t>(a.Sheet()->ColumnCount()), -1);
  for (const auto& c : p.second)
    if (c.IsMatched()) columnOf[static_cast<std::size_t>(c.A)] = c.B;
  std::vector<int> onlyA, onlyB;
  // An unmatched entry has -1 on its missing side, hence the tests for >= 0 before a row is looked
  // up. Rows without cells are no candidates for a move.
  for (const auto& c : p.first) {
    if (c.IsMatched()) continue;
    if (c.A >= 0 && !a.Row(c.A).empty()) onlyA.push_back(c.A);
    if (c.B >= 0 && !b.Row(c.B).empty()) onlyB.push_back(c.B);
  }
  std::sort(onlyA.begin(), onlyA.end());
  std::sort(onlyB.begin(), onlyB.end());
  // Compares two rows from A's side: each cell of row ra in a matched column counts once, as
  // agreeing or as differing. A cell that B lacks counts as differing; a cell that only B has is
  // not counted.
  const MoveDetector::Evaluator evaluate = [&](int ra, int rb) {
    MoveDetector::Evaluation e;
    double agreeWeight = 0, differWeight = 0;
    const CellRange rowB = b.Row(rb);
    for (const auto& cell : a.Row(ra)) {
      const int cb = columnOf[static_cast<std::size_t>(cell.Column())];
      if (cb < 0) continue;
      // The binary search relies on a row's cells being in column order. It stops at the first
      // cell at or after column cb, so the column is tested again below to tell a missing cell
      // from a found one.
      const auto it = std::lower_bound(rowB.begin(), rowB.end(), cb,
                                       [](const Ruvex::Core::Model::Cell& x, int c) { return x.Column() < c; });
      const CellWeight wa = model.CellWeightOf(a, true, a.IndexOf(cell));
      if (it != rowB.end() && it->Column() == cb && it->Content() == cell.Content()) {
        ++e.Agree;
        // Agreement adds the weights of both cells, a difference only that of A's cell.
        agreeWeight += wa.Total() + model.CellWeightOf(b, false, b.IndexOf(*it)).Total();
        e.AgreedRarity += wa.RarityContent;
      } else {
        ++e.Diff;
        differWeight += wa.Total();
      }
    }
    const double denominator = agreeWeight + options.MoveDiffPenalty * differWeight;
    // With a penalty of 3, an agreeing weight of 4 and a differing weight of 1 give 4 / (4 + 3),
    // about 0.57. Rows with nothing to weigh give 0 instead of a division by zero.
    e.Similarity = denominator > 0 ? agreeWeight / denominator : 0;
    return e;
  };
  return MoveDetector::Detect({.CandidatesA = onlyA,
                               .CandidatesB = onlyB,
                               .Evaluate = evaluate,
                               .Floor = options.MoveFloor,
                               .OpenCost = options.MoveOpenCost,
                               .LeastAgreedRarity = options.MoveMinAgreeRarity,
                               .Incumbents = nullptr,
                               .Progress = nullptr});
}

void Run(benchmark::State& state, const std::shared_ptr<const Ruvex::Core::Model::Sheet>& sheetA,
         const std::shared_ptr<const Ruvex::Core::Model::Sheet>& sheetB, bool moves) {
  const auto processorCount = static_cast<int>(state.range(0));
  // Both limits follow the benchmark's argument and last until Run returns, so they cover the
  // whole loop.
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(processorCount));
  Ruvex::Core::Common::ProcessorCount::Override processors(processorCount);
  // Read once the sheets exist and before this run matches anything, to be set against peak_MB,
  // which is read after the loop.
  const double dataMegabytes = BenchSheets::PeakMegabytes();
  std::size_t moved = 0, matchedRows = 0;
  std::uint32_t fingerprint = 0;
  for (auto _ : state) {
    // Options, grids and cost model are built anew inside the loop, so their cost is timed and no
    // iteration profits from tables an earlier one filled. The move search then weighs cells with
    // the same model the matcher used.
    const ComparisonOptions options;
    const SheetGrid a(sheetA), b(sheetB);
    ProductLineCostModel model(options, true);
    const auto pairings = SheetMatcher::Match(a, b, options, model, nullptr, nullptr);
    const auto found = moves ? DetectRowMoves(a, b, pairings, model, options) : std::vector<LineMatchQuality>{};
    moved = found.size();
    fingerprint = Fingerprint(pairings, found);
    matchedRows = static_cast<std::size_t>(
        std::count_if(pairings.first.begin(), pairings.first.end(), [](const auto& c) { return c.IsMatched(); }));
  }
  state.counters["matched_rows"] = static_cast<double>(matchedRows);
  state.counters["moved_rows"] = static_cast<double>(moved);
  state.counters["fingerprint"] = static_cast<double>(fingerprint);
  state.counters["data_MB"] = dataMegabytes;
  state.counters["peak_MB"] = BenchSheets::PeakMegabytes();
}

void EditedPair(benchmark::State& state) {
  std::mt19937_64 random(1);
  std::vector<BenchSheets::Row> rows;
  for (int r = 0; r < 100'000; ++r) rows.push_back(BenchSheets::MakeRow(random, r, 20));
  // Sheet A has to be built first, because the next line moves the rows away into the edit. The
  // fixed seed gives each run the same pair, without which fingerprints could not be compared.
  const auto a = BenchSheets::ToSheet(rows, "A");
  const auto b = BenchSheets::ToSheet(BenchSheets::Edit(random, std::move(rows), 20, {}, 1'000'000), "B");
  Run(state, a, b, true);
}

void IdenticalPair(benchmark::State& state) {
  std::mt19937_64 random(2);
  std::vector<BenchSheets::Row> rows;
  for (int r = 0; r < 50'000; ++r) rows.push_back(BenchSheets::MakeRow(random, r, 100));
  const auto a = BenchSheets::ToSheet(rows, "A");
  const auto b = BenchSheets::ToSheet(rows, "B");
  // Both sheets exist now, so the generated rows are dropped before the measuring starts.
  rows = {};
  Run(state, a, b, true);
}

}  // namespace

// The argument is the processor count. Wall time is reported because the work is spread over
// threads.
BENCHMARK(EditedPair)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(IdenticalPair)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
