// SheetComparator::Compare at two processors on a 100,000 x 20 pair: 1% of the
// cells changed, 0.3% of the rows inserted and 0.3% deleted, and one block of
// 100 rows moved; alignment, moves, changed cells, unknown cells and scores.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSheets.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/SheetMatcher.h"
#include "Ruvex.Core/Comparison/Moves/WeighedLines.h"
#include "Ruvex.Core/Comparison/Sheets/DiffExtractor.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Model::Cell;

namespace {

using BenchSheets::PeakMegabytes;

// FNV-1a over everything a comparison reports, so that a faster comparison can
// be shown to give the very same result.
class Fingerprint {
 public:
  // Widening to long long makes each number go in as the same count of bytes, whatever its type at
  // the call.
  void Int(long long v) { Bytes(&v, sizeof v); }
  void Text(std::string_view t) {
    // The length goes first, so that "ab" followed by "c" does not hash like "a" followed by "bc".
    Int(static_cast<long long>(t.size()));
    Bytes(t.data(), t.size());
  }
  void Opt(const std::optional<std::string>& t) {
    // The flag tells a missing text from an empty one: missing mixes a single 0, empty mixes 1 and
    // then the length 0.
    Int(t ? 1 : 0);
    if (t) Text(*t);
  }
  void Of(const Cell& c) {
    Int(c.Row()), Int(c.Column()), Text(c.Content());
    Opt(c.Comment()), Opt(c.Formula()), Opt(c.Strikes()), Opt(c.Link()), Opt(c.LinkTooltip());
  }
  void Of(const LineMatchQuality& q) { Int(q.IndexA), Int(q.IndexB), Int(q.Agree), Int(q.Diff); }
  template <class List>
  void Ints(const List& list) {
    // As with texts, the length marks where one list ends and the next begins.
    Int(static_cast<long long>(list.size()));
    for (const int v : list) Int(v);
  }
  template <class List>
  void Qualities(const List& list) {
    Int(static_cast<long long>(list.size()));
    for (const auto& q : list) Of(q);
  }
  // Walks the result in a fixed order. Adding, dropping or reordering a field here changes the
  // value for equal results, so only fingerprints taken with the same walk can be compared.
  void Of(const SheetComparison& r) {
    for (const auto* pairs : {&r.RowPairs, &r.ColumnPairs}) {
      Int(static_cast<long long>(pairs->size()));
      for (const auto& c : *pairs) Int(c.A), Int(c.B);
    }
    Ints(r.RedundantRows.A), Ints(r.RedundantRows.B), Ints(r.RedundantColumns.A), Ints(r.RedundantColumns.B);
    Int(static_cast<long long>(r.DiffCells.size()));
    for (const auto& d : r.DiffCells) Of(d.A), Of(d.B);
    Qualities(r.RowScores), Qualities(r.ColumnScores), Qualities(r.MovedRows), Qualities(r.MovedColumns);
    Int(static_cast<long long>(r.UnknownCells.size()));
    for (const auto& u : r.UnknownCells) Of(u.A), Of(u.B), Int(u.UnknownA), Int(u.UnknownB);
    Int(static_cast<long long>(r.ObjectDiffs.size()));
    // A missing object mixes the same bytes as an object with an empty description, since no flag
    // is written here.
    for (const auto& o : r.ObjectDiffs)
      Int(static_cast<int>(o.Kind)), Text(o.A ? o.A->ToString() : ""), Text(o.B ? o.B->ToString() : "");
    // Only the number of equal objects goes in, not the objects.
    Int(static_cast<long long>(r.SameObjects.size()));
    Int(r.ByFormula);
  }
  std::uint64_t Value() const { return hash_; }
  // Printed, and as two counters of 32 bits each (a counter is a double).
  void Report(benchmark::State& state, const char* what) const {
    fprintf(stderr, "%s fingerprint %016llx\n", what, static_cast<unsigned long long>(hash_));
    state.counters["fp_hi"] = static_cast<double>(hash_ >> 32);
    state.counters["fp_lo"] = static_cast<double>(hash_ & 0xffffffffu);
  }

 private:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // FNV-1a takes the byte in first and multiplies afterwards, so the order of the bytes matters.
    // The product wraps modulo 2^64, as unsigned arithmetic does.
    for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
  }
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// The alignment benchmark's edited pair.
std::pair<SheetPtr, SheetPtr> Pair() {
  std::mt19937_64 random(1);
  std::vector<BenchSheets::Row> rows;
  for (int r = 0; r < 100'000; ++r) rows.push_back(BenchSheets::MakeRow(random, r, 20));
  // Built before the rows are moved into the edit below, after which they can no longer be read.
  SheetPtr a = BenchSheets::ToSheet(rows, "A");
  return {a, BenchSheets::ToSheet(BenchSheets::Edit(random, std::move(rows), 20, {}, 1'000'000), "B")};
}

void EditedPair(benchmark::State& state) {
  const auto [a, b] = Pair();
  // Set only after the sheets are built, so the limit of two covers the comparison and not the
  // preparation.
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  const double dataMegabytes = PeakMegabytes();
  // Kept outside the loop so that the counters and the fingerprint can read the last result
  // without being timed. It is null until the first iteration has run, and the code after the loop
  // relies on one having done so.
  SheetComparison::Ptr result;
  for (auto _ : state) {
    result = SheetComparator::Compare(a, b, ComparisonOptions{});
    benchmark::DoNotOptimize(result);
  }
  state.counters["changed_cells"] = static_cast<double>(result->DiffCells.size());
  state.counters["moved_rows"] = static_cast<double>(result->MovedRows.size());
  // Rows that only A has count as deleted, rows that only B has as inserted.
  state.counters["deleted_rows"] = static_cast<double>(result->RedundantRows.A.size());
  state.counters["inserted_rows"] = static_cast<double>(result->RedundantRows.B.size());
  state.counters["data_MB"] = dataMegabytes;
  state.counters["peak_MB"] = PeakMegabytes();
  Fingerprint fingerprint;
  fingerprint.Of(*result);
  fingerprint.Report(state, "EditedPair");
}

// The edited pair's cells with comments, links and formulas, some of them
// without a stored value, and a few shapes: the paths the plain pair leaves out.
SheetPtr RichSheet(const std::vector<BenchSheets::Row>& rows, const char* name, int side) {
  // Side 0 builds sheet A, side 1 sheet B. The differences between the two sides depend on the
  // hash below, so no list of edits is kept.
  std::vector<Cell> cells;
  std::vector<Ruvex::Core::Model::Sheet::CellPosition> uncached;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    // The extras hang on the text of the row's first cell and not on its position, so a row that
    // is moved or shifted by an insertion keeps its comments, links and formulas on both sides.
    const std::size_t id = std::hash<std::string>{}(rows[r][0]);
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      // For id 16 and column 4, h is 16 * 31 + 4 = 500. The cell gets the comment "note 3" in A
      // and "revised" in B, no link, and the formula "=R[-1]C+1" on both sides, with no stored
      // value in A.
      const std::size_t h = id * 31 + static_cast<std::size_t>(c);
      std::optional<std::string> comment, formula, link;
      if (h % 50 == 0) comment = side == 1 && h % 500 == 0 ? "revised" : "note " + std::to_string(h % 7);
      if (h % 97 == 0) link = "https://example.com/" + std::to_string(h % 11);
      if (h % 20 == 0) {
        // The formula text differs between the sides only where h is a multiple of 200: h = 600
        // gives "+1" in A and "+2" in B.
        formula = side == 1 && h % 200 == 0 ? "=R[-1]C+2" : "=R[-1]C+1";
        // One formula in five lacks its value on each side, and for the same h never on both: h =
        // 600 gives 30 % 5 = 0, which is A, and h = 620 gives 31 % 5 = 1, which is B. Each cell
        // whose formula text differs has h / 20 divisible by 10, so it lacks its value in A.
        if ((h / 20) % 5 == static_cast<std::size_t>(side)) uncached.emplace_back(r, c);
      }
      cells.emplace_back(r, c, rows[r][c], comment, formula, std::nullopt, link);
    }
  }
  std::vector<Ruvex::Core::Model::SheetObject> objects;
  // Two of the six shapes differ between the sides: shape 2 has 203 instead of 200 as its first
  // number in B, and shape 4 reads "moved on" instead of "box 4". The other four are equal.
  for (int k = 0; k < 6; ++k)
    objects.emplace_back(Ruvex::Core::Model::SheetObjectKind::Shape, 100 * k + (side == 1 && k == 2 ? 3 : 0), 2,
                         side == 1 && k == 4 ? "moved on" : "box " + std::to_string(k), "rect", 100, 50, std::nullopt,
                         std::nullopt);
  auto sheet = std::make_shared<Ruvex::Core::Model::Sheet>(
      name, std::move(cells), std::make_shared<const std::vector<Ruvex::Core::Model::SheetObject>>(std::move(objects)));
  // The loops above run by row and then by column, so the positions are handed over in that order.
  sheet->SetUncachedFormulaCells(std::move(uncached));
  return sheet;
}

void RichPair(benchmark::State& state) {
  std::mt19937_64 random(2);
  std::vector<BenchSheets::Row> rows;
  for (int r = 0; r < 20'000; ++r) rows.push_back(BenchSheets::MakeRow(random, r, 12));
  // A is built from the rows before the edit takes them over; the edited rows then become side 1.
  const SheetPtr a = RichSheet(rows, "A", 0);
  const SheetPtr b = RichSheet(BenchSheets::Edit(random, std::move(rows), 12, {}, 1'000'000), "B", 1);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  ComparisonOptions options;
  // The argument picks the mode: 0 compares by value, 1 by formula. Both runs start from the same
  // seed and so from the same pair, but each reports its fingerprint under its own name.
  options.CompareByFormula = state.range(0) != 0;
  SheetComparison::Ptr result;
  for (auto _ : state) {
    result = SheetComparator::Compare(a, b, options);
    benchmark::DoNotOptimize(result);
  }
  state.counters["changed_cells"] = static_cast<double>(result->DiffCells.size());
  state.counters["unknown_cells"] = static_cast<double>(result->UnknownCells.size());
  state.counters["object_diffs"] = static_cast<double>(result->ObjectDiffs.size());
  Fingerprint fingerprint;
  fingerprint.Of(*result);
  fingerprint.Report(state, options.CompareByFormula ? "RichPair by formula" : "RichPair");
}

// The alignment alone, as Compare runs it: grids, pin checks aside, and
// SheetMatcher with the cost model Compare builds. EditedPair minus this is
// the rest of the comparison.
void Alignment(benchmark::State& state) {
  const auto [a, b] = Pair();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  const double dataMegabytes = PeakMegabytes();
  std::size_t matchedRows = 0;
  for (auto _ : state) {
    // Everything the alignment needs is set up inside the loop, so building the grids and the cost
    // model is part of the time.
    const ComparisonOptions options;
    ProductLineCostModel costModel(options, true);
    const SheetGrid gridA(a), gridB(b);
    LowMemorySwitch lowMemory(a->Name(), b->Name());
    const auto pairings = SheetMatcher::Match(gridA, gridB, options, costModel, nullptr, &lowMemory);
    // Counts all row entries, including those with a row on one side only, so it is larger than
    // the number of matched rows whenever rows were inserted or deleted.
    matchedRows = pairings.first.size();
    benchmark::DoNotOptimize(pairings);
  }
  state.counters["row_pairs"] = static_cast<double>(matchedRows);
  state.counters["data_MB"] = dataMegabytes;
  state.counters["peak_MB"] = PeakMegabytes();
}

// Everything after the alignment, on the true row pairing (rows are known by
// their ids): row moves with rarity weights, changed and unknown cells, scores.
void AfterAlignment(benchmark::State& state) {
  const auto [a, b] = Pair();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);
  // The grids serve all iterations and are built before the timing starts.
  const SheetGrid gridA(a), gridB(b);
  // Column 0 holds a row's id. If an id occurred twice in B, emplace would keep the first row
  // seen.
  std::unordered_map<std::string, int> rowOfId;
  for (const Cell& c : b->Cells())
    if (c.Column() == 0) rowOfId.emplace(c.Content(), c.Row());
  // The longest run of ids in the same order on both sides is the row pairing.
  std::vector<std::pair<int, int>> byId;  // (A row, B row)
  // Pairs the rows that share an id. The search below takes the order of this list as A's row
  // order, so it must follow A's cells from top to bottom.
  for (const Cell& c : a->Cells())
    if (c.Column() == 0)
      if (const auto it = rowOfId.find(std::string(c.Content())); it != rowOfId.end())
        byId.emplace_back(c.Row(), it->second);
  // tails[k] is the smallest B row that can end a rising run of k + 1 pairs, tailAt[k] is the pair
  // it belongs to, and previous links each pair to the one before it in its run.
  std::vector<int> tails, tailAt, previous(byId.size(), -1);
  for (int i = 0; i < static_cast<int>(byId.size()); ++i) {
    // tails stays sorted, so a binary search finds the run to extend. For the B rows 0, 3, 1, 2
    // the slots are 0, 1, 1, 2: row 1 replaces 3 as the better end, and 2 extends it.
    const int k = static_cast<int>(
        std::lower_bound(tails.begin(), tails.end(), byId[static_cast<std::size_t>(i)].second) - tails.begin());
    if (k == static_cast<int>(tails.size())) tails.push_back(0), tailAt.push_back(0);
    tails[static_cast<std::size_t>(k)] = byId[static_cast<std::size_t>(i)].second;
    tailAt[static_cast<std::size_t>(k)] = i;
    previous[static_cast<std::size_t>(i)] = k > 0 ? tailAt[static_cast<std::size_t>(k - 1)] : -1;
  }
  std::vector<int> partner(static_cast<std::size_t>(a->RowCount()), -1);
  // Walks the longest run backwards from its last pair. In the example this pairs A rows 0, 2 and
  // 3 with B rows 0, 1 and 2, and leaves A row 1 without a partner although its id is in B, which
  // makes it a candidate for a move.
  for (int i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = previous[static_cast<std::size_t>(i)])
    partner[static_cast<std::size_t>(byId[static_cast<std::size_t>(i)].first)] =
        byId[static_cast<std::size_t>(i)].second;
  Ruvex::Core::Matching::Pairing rows, columns;
  int lastB = -1;
  // Lays the pairs out in row order on both sides. The example becomes (0, 0), (1, -1), (2, 1),
  // (3, 2) and, from the loop after this one, (-1, 3).
  for (int r = 0; r < a->RowCount(); ++r) {
    const int pb = partner[static_cast<std::size_t>(r)];
    if (pb < 0) {
      rows.push_back({r, -1});
      continue;
    }
    // B rows passed over since the last match come out one-sided before the next match. Partners
    // rise along A, so each B row is listed exactly once.
    for (int q = lastB + 1; q < pb; ++q) rows.push_back({-1, q});
    rows.push_back({r, pb});
    lastB = pb;
  }
  for (int q = lastB + 1; q < b->RowCount(); ++q) rows.push_back({-1, q});
  // Columns pair one to one; the count has to agree with the width that Pair gives its rows.
  for (int c = 0; c < 20; ++c) columns.push_back({c, c});
  const double dataMegabytes = PeakMegabytes();
  std::size_t changed = 0, moved = 0;
  Fingerprint fingerprint;
  for (auto _ : state) {
    const ComparisonOptions options;
    // The alignment leaves its cost model with the text tables of both grids;
    // building them is the alignment's work, not timed here.
    state.PauseTiming();
    // A new model per iteration keeps weights worked out in one iteration from speeding up the
    // next. The two weights asked for below are thrown away; the calls matter only for the tables
    // they cause to be built.
    ProductLineCostModel model(options, true);
    model.CellWeightOf(gridA, true, 0);
    model.CellWeightOf(gridB, false, 0);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    // Measures from the previous lap, or from t0 for the first. The clock is always read, but a
    // line is printed only if the environment variable is set, to whatever value.
    const auto lap = [&](const char* what) {
      const auto t = std::chrono::steady_clock::now();
      if (std::getenv("RUVEX_BENCH_LAPS"))
        fprintf(stderr, "%s %.0f ms\n", what, std::chrono::duration<double, std::milli>(t - t0).count());
      t0 = t;
    };
    // As in a comparison, move scoring weighs the cells of the one-sided rows
    // once, from those tables.
    const auto [onlyA, onlyB] = SheetComparator::Redundant(rows);
    // Captures the model and the grid by reference, so it must not outlive this iteration. The
    // flag passed to the model tells side A from side B.
    const CellTally::Weights weightsA = [&](const Cell& c) {
      return model.CellWeightOf(gridA, true, gridA.IndexOf(c));
    };
    const CellTally::Weights weightsB = [&](const Cell& c) {
      return model.CellWeightOf(gridB, false, gridB.IndexOf(c));
    };
    // One set of matched columns serves the row evaluation and the weighed lines of both sides, so
    // all of them score the same columns.
    const MatchedLines matchedColumns = MatchedLines::Of(columns);
    const auto eval = WeighedLines::Scoring(
        SheetComparator::BuildRowEval(gridA, gridB, matchedColumns, false, options, weightsA, weightsB),
        std::make_shared<const WeighedLines>(gridA, onlyA, true, matchedColumns, true, weightsA, 1u << 18),
        std::make_shared<const WeighedLines>(gridB, onlyB, true, matchedColumns, false, weightsB, 1u << 18), false,
        options.MoveDiffPenalty);
    // From here on the pairing that comes back in moves replaces the one built from the ids; the
    // scores and the unknown cells use it.
    const auto moves = SheetComparator::DetectAxisMoves({.Pairing = rows,
                                                         .OnlyA = onlyA,
                                                         .OnlyB = onlyB,
                                                         .Evaluate = eval,
                                                         .Options = options,
                                                         .LeastAgreedRarity = options.MoveMinAgreeRarity,
                                                         .HasCellsA = [&](int r) { return !gridA.Row(r).empty(); },
                                                         .HasCellsB = [&](int r) { return !gridB.Row(r).empty(); }});
    lap("moves");
    std::vector<CellPair> diffs;
    // The same diffs list goes to this call, which covers the row pairs of the pairing, and to the
    // extractor below, which covers only the moved rows, turned into matched pairs.
    const auto scores = ScoreCalculator::ComputeWithDiffs({.GridA = gridA,
                                                           .GridB = gridB,
                                                           .RowPairs = moves.Pairing,
                                                           .ColumnPairs = columns,
                                                           .ByFormula = false,
                                                           .UnknownA = {},
                                                           .UnknownB = {},
                                                           .Diffs = diffs});
    DiffExtractor::Extract({.GridA = gridA,
                            .GridB = gridB,
                            .RowPairs = SheetComparator::AsMatched(moves.Moved),
                            .ColumnPairs = columns,
                            .ByFormula = false,
                            .UnknownA = {},
                            .UnknownB = {},
                            .Diffs = diffs});
    const auto unknown = UnknownCellExtractor::Extract({.GridA = gridA,
                                                        .GridB = gridB,
                                                        .RowPairs = moves.Pairing,
                                                        .ColumnPairs = columns,
                                                        .MovedRows = moves.Moved,
                                                        .MovedColumns = {},
                                                        .UnknownA = {},
                                                        .UnknownB = {}});
    lap("changed cells, unknown cells and scores");
    changed = diffs.size();
    moved = moves.Moved.size();
    // Started afresh each time, so the reported value covers one iteration and does not depend on
    // how many ran. It is worked out after the last lap but still within the benchmark's own time.
    fingerprint = Fingerprint();
    // Takes in fewer fields than the walk over a whole comparison and writes no count before the
    // cells, so this value cannot be set against the one EditedPair reports.
    for (const auto& d : diffs) fingerprint.Of(d.A), fingerprint.Of(d.B);
    fingerprint.Qualities(moves.Moved), fingerprint.Qualities(scores.Rows), fingerprint.Qualities(scores.Columns);
    fingerprint.Ints(moves.OnlyA), fingerprint.Ints(moves.OnlyB);
    benchmark::DoNotOptimize(scores);
    // The unknown cells enter neither the fingerprint nor a counter, so this keeps their
    // extraction from being optimised away.
    benchmark::DoNotOptimize(unknown);
  }
  fingerprint.Report(state, "AfterAlignment");
  state.counters["changed_cells"] = static_cast<double>(changed);
  state.counters["moved_rows"] = static_cast<double>(moved);
  state.counters["data_MB"] = dataMegabytes;
  state.counters["peak_MB"] = PeakMegabytes();
}

}  // namespace

// Each run builds its own sheets before its loop, and one iteration is enough for the results read
// after it to exist.
BENCHMARK(RichPair)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(Alignment)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(AfterAlignment)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(EditedPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
