/*
 * Checks how the cells of two sheets are compared once their rows and columns are paired: which
 * cells are reported as changed or unknown, and how agreeing and differing cells add up per line.
 * Small hand-made sheets pin down exact output, while random sheets from fixed seeds hold combined
 * or precomputed routes against direct ones that must give the same answer. Pairings are lists of
 * correspondences in which -1 marks a line without a partner, and changed cells are sought only
 * where both the row and the column are matched.
 */
#include <gtest/gtest.h>

#include <random>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Moves/WeighedLines.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/Sheets/CellTally.h"
#include "Ruvex.Core/Comparison/Sheets/DiffExtractor.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Matching::Correspondence;

namespace {
// Pairs each of n lines with the line of the same index, so no line is moved, inserted or left
// over.
std::vector<Correspondence> Diagonal(int n) {
  std::vector<Correspondence> p;
  for (int i = 0; i < n; ++i) p.push_back({i, i});
  return p;
}
}  // namespace

TEST(DiffExtractor, MissingSidesBecomeEmptyCellsAtTheirPosition) {
  // B has a column inserted before column 1: A column 1 is B column 2.
  const auto a = FromCells("A", {Cell(0, 0, "k"), Cell(0, 1, "x"), Cell(1, 0, "v", std::string("note"))});
  const auto b = FromCells("B", {Cell(0, 0, "k"), Cell(0, 1, "new"), Cell(1, 0, "v"), Cell(1, 2, "y")});
  const SheetGrid ga(a), gb(b);
  // B column 1 has no partner, so its "new" is not reported. The rest come row by row, and within
  // a row in the order of the column pairs: row 0 gives "x" against nothing, then row 1 gives its
  // comment and "y".
  const std::vector<Correspondence> columns{{0, 0}, {-1, 1}, {1, 2}};
  std::vector<CellPair> out;
  DiffExtractor::Extract({.GridA = ga,
                          .GridB = gb,
                          .RowPairs = Diagonal(2),
                          .ColumnPairs = columns,
                          .ByFormula = false,
                          .UnknownA = {},
                          .UnknownB = {},
                          .Diffs = out});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].A == Cell(0, 1, "x"));
  EXPECT_TRUE(out[0].B == Cell(0, 2, ""));                        // A only: the B side is empty at the B position
  EXPECT_TRUE(out[1].A == Cell(1, 0, "v", std::string("note")));  // only the comment differs
  EXPECT_TRUE(out[2].A == Cell(1, 1, ""));
  EXPECT_TRUE(out[2].B == Cell(1, 2, "y"));
}

TEST(UnknownCellExtractor, ValuesOfUncachedFormulasAreUnknownNotChanged) {
  const auto a = FromCells("A", {Cell(0, 0, "", std::string("why"), std::string("=1+1")), Cell(1, 0, "7"),
                                 Cell(2, 0, "", std::nullopt, std::string("=X"))});
  const auto b = FromCells("B", {Cell(0, 0, "2"), Cell(1, 0, "", std::nullopt, std::string("=3+4"))});
  const SheetGrid ga(a), gb(b);
  const CellPositions ua({{0, 0}, {2, 0}}), ub({{1, 0}});
  const std::vector<Correspondence> rows{{0, 0}, {1, 1}, {2, -1}};
  std::vector<CellPair> diffs;
  DiffExtractor::Extract({.GridA = ga,
                          .GridB = gb,
                          .RowPairs = rows,
                          .ColumnPairs = Diagonal(1),
                          .ByFormula = false,
                          .UnknownA = ua,
                          .UnknownB = ub,
                          .Diffs = diffs});
  // Rows 0 and 1 differ in text, but one side of each is unknown, so neither counts as changed;
  // row 2 has no B row to compare with.
  EXPECT_TRUE(diffs.empty());
  const auto unknown = UnknownCellExtractor::Extract({.GridA = ga,
                                                      .GridB = gb,
                                                      .RowPairs = rows,
                                                      .ColumnPairs = Diagonal(1),
                                                      .MovedRows = {},
                                                      .MovedColumns = {},
                                                      .UnknownA = ua,
                                                      .UnknownB = ub});
  ASSERT_EQ(unknown.size(), 2u);  // A row 2 is one-sided: no entry
  EXPECT_TRUE(unknown[0] == (UnknownCellPair{Cell(0, 0, "", std::string("why")), Cell(0, 0, "2"), true, false}));
  EXPECT_TRUE(unknown[1] == (UnknownCellPair{Cell(1, 0, "7"), Cell(1, 0, ""), false, true}));
  // Without unknown positions (comparing formulas) nothing is unknown.
  EXPECT_TRUE(UnknownCellExtractor::Extract({.GridA = ga,
                                             .GridB = gb,
                                             .RowPairs = rows,
                                             .ColumnPairs = Diagonal(1),
                                             .MovedRows = {},
                                             .MovedColumns = {},
                                             .UnknownA = {},
                                             .UnknownB = {}})
                  .empty());
  // A moved row maps its unknown cell to the row it moved to.
  const std::vector<Correspondence> split{{0, -1}, {1, 1}, {2, -1}, {-1, 0}};
  // A row 0 is unmatched in the row pairs but moved to B row 0, which is what lets its unknown
  // cell find a B cell. B's unknown positions are left empty here, so row 1 adds no entry and the
  // result has just one.
  const std::vector<LineMatchQuality> moved{{0, 0, 0, 1}};
  const auto viaMove = UnknownCellExtractor::Extract({.GridA = ga,
                                                      .GridB = gb,
                                                      .RowPairs = split,
                                                      .ColumnPairs = Diagonal(1),
                                                      .MovedRows = moved,
                                                      .MovedColumns = {},
                                                      .UnknownA = CellPositions({{0, 0}}),
                                                      .UnknownB = {}});
  ASSERT_EQ(viaMove.size(), 1u);
  EXPECT_TRUE(viaMove[0].B == Cell(0, 0, "2"));
}

TEST(ScoreCalculator, CommentsCountAsDifferences) {
  const auto a = FromCells("A", {Cell(0, 0, "a", std::string("c1")), Cell(0, 1, "b")});
  const auto b = FromCells("B", {Cell(0, 0, "a", std::string("c2")), Cell(0, 1, "b")});
  const auto s = ScoreCalculator::Compute(SheetGrid(a), SheetGrid(b), Diagonal(1), Diagonal(2), false);
  // Each entry holds the A index, the B index, the agreeing count and the differing count. The
  // comments c1 and c2 make cell (0, 0) differ though its text is the same, so row 0 gets 1 and 1,
  // column 0 gets 0 and 1, and column 1 gets 1 and 0.
  EXPECT_EQ(s.Rows, (std::vector<LineMatchQuality>{{0, 0, 1, 1}}));
  EXPECT_EQ(s.Columns, (std::vector<LineMatchQuality>{{0, 0, 0, 1}, {1, 1, 1, 0}}));
}

// Lining cells up through matched cross lines against a direct walk over the
// matched pairs, on random sheets and random (also non-monotone) pairings.
TEST(CellTally, MatchesDirectWalkOverMatchedPairs) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    const int rows = 1 + rng() % 4, cols = 1 + rng() % 7;
    std::vector<Cell> ca, cb;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // About a third of the positions stay empty and texts come from three values, so equal,
        // different, one-sided and doubly missing cells turn up often.
        if (rng() % 3) ca.emplace_back(r, c, std::to_string(rng() % 3));
        if (rng() % 3) cb.emplace_back(r, c, std::to_string(rng() % 3));
      }
    const auto a = FromCells("A", ca), b = FromCells("B", cb);
    const SheetGrid ga(a), gb(b);
    std::vector<int> perm(cols);
    for (int i = 0; i < cols; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<Correspondence> pairing;
    for (int i = 0; i < cols; ++i) pairing.push_back(rng() % 4 ? Correspondence{i, perm[i]} : Correspondence{i, -1});
    const MatchedLines matched = MatchedLines::Of(pairing);
    for (int ra = 0; ra < rows; ++ra) {
      const int rb = rng() % rows;
      int agree = 0, differ = 0;
      for (const auto& p : pairing) {
        if (p.A < 0 || p.B < 0) continue;
        const Cell* x = ga.Find(ra, p.A);
        const Cell* y = gb.Find(rb, p.B);
        // A position empty on both sides counts neither way; one filled on a single side counts as
        // differing.
        if (!x && !y) continue;
        if (x && y && CellMatch::DataEquals(*x, *y, false))
          ++agree;
        else
          ++differ;
      }
      const auto got = CellTally::RowPair(ga, gb, ra, rb, matched, false);
      ASSERT_EQ(got.Agree, agree);
      ASSERT_EQ(got.Differ, differ);
    }
  }
}

TEST(CellTally, ScoredWeightsSplitAgreeingAndDifferingParts) {
  const auto a = FromCells("A", {Cell(0, 0, "x", std::string("n")), Cell(0, 1, "y"), Cell(0, 2, "only A")});
  const auto b = FromCells("B", {Cell(0, 0, "x", std::string("m")), Cell(0, 1, "z", std::string("c"))});
  const SheetGrid ga(a), gb(b);
  // One weight per cell, in the order the cells were listed. The first number weighs the cell's
  // key and the second its comment, as the sums below show.
  const std::vector<CellWeight> wa{{1, 0.5, 0, 2, 4, 0}, {1, 0, 0, 2, 0, 0}, {3, 0, 0, 1, 0, 0}};
  const std::vector<CellWeight> wb{{2, 0.25, 0, 4, 2, 0}, {1, 0.75, 0, 2, 2, 0}};
  const auto s = CellTally::CountScored(ga.Row(0), gb.Row(0), CrossKey::Column, MatchedLines::Of(Diagonal(3)), false,
                                        CellTally::FromList(ga, wa), CellTally::FromList(gb, wb));
  // No cell counts as agreeing, because column 0 has equal text but different comments. Its weight
  // is still split: the keys' 1 + 2 go to the agreed part and the comments' 0.5 + 0.25 to the
  // differing part.
  EXPECT_EQ(s.Agree, 0);
  EXPECT_EQ(s.Differ, 3);
  EXPECT_DOUBLE_EQ(s.AgreedWeight, 3);                       // the equal keys of column 0
  EXPECT_DOUBLE_EQ(s.AgreedRarity, 3);                       // (2 + 4) / 2
  // Column 1 adds its keys, 1 + 1, and B's comment, 0.75; column 2 has a cell in A alone and adds
  // 3, for a total of 6.5.
  EXPECT_DOUBLE_EQ(s.DifferingWeight, 0.75 + 2 + 0.75 + 3);  // comments, keys, lone comment, lone cell
}

// The one-walk scores and changed cells against the line-by-line tallies and
// the changed-cell extractor, on random sheets and random pairings.
TEST(ScoreCalculator, OneWalkAgreesWithLineByLineTallies) {
  std::mt19937 rng(9);
  // Builds a monotone pairing that uses each index below n on the A side and below m on the B side
  // exactly once. B-only lines are slipped in ahead of an A line with a one-in-four chance each
  // time; once B runs out the remaining A lines stay one-sided, and the last loop adds what is
  // left of B.
  const auto randomPairing = [&](int n, int m) {
    std::vector<Correspondence> p;
    int j = 0;
    for (int i = 0; i < n; ++i) {
      while (j < m && rng() % 4 == 0) p.push_back({-1, j++});
      if (j < m && rng() % 4)
        p.push_back({i, j++});
      else
        p.push_back({i, -1});
    }
    while (j < m) p.push_back({-1, j++});
    return p;
  };
  for (int round = 0; round < 200; ++round) {
    const int rows = 1 + rng() % 6, cols = 1 + rng() % 6;
    std::vector<Cell> ca, cb;
    std::vector<CellPositions::Position> unknown;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (rng() % 3)
          ca.emplace_back(r, c, std::to_string(rng() % 3), rng() % 5 ? std::nullopt : std::optional<std::string>("n"));
        if (rng() % 3) cb.emplace_back(r, c, std::to_string(rng() % 3));
        // Drawn whether or not a cell was made there, so the unknown positions also cover empty
        // spots.
        if (rng() % 9 == 0) unknown.emplace_back(r, c);
      }
    const SheetGrid ga(FromCells("A", ca)), gb(FromCells("B", cb));
    const auto rp = randomPairing(rows, rows), cp = randomPairing(cols, cols);
    const CellPositions ua(unknown);
    std::vector<CellPair> walked, extracted;
    const auto scores = ScoreCalculator::ComputeWithDiffs({.GridA = ga,
                                                           .GridB = gb,
                                                           .RowPairs = rp,
                                                           .ColumnPairs = cp,
                                                           .ByFormula = false,
                                                           .UnknownA = ua,
                                                           .UnknownB = {},
                                                           .Diffs = walked});
    DiffExtractor::Extract({.GridA = ga,
                            .GridB = gb,
                            .RowPairs = rp,
                            .ColumnPairs = cp,
                            .ByFormula = false,
                            .UnknownA = ua,
                            .UnknownB = {},
                            .Diffs = extracted});
    ASSERT_EQ(walked.size(), extracted.size());
    for (std::size_t k = 0; k < walked.size(); ++k) ASSERT_TRUE(walked[k] == extracted[k]);
    const MatchedLines mr = MatchedLines::Of(rp), mc = MatchedLines::Of(cp);
    // There is one score per matched pair; one-sided lines get none.
    ASSERT_EQ(scores.Rows.size(), static_cast<std::size_t>(mr.Count()));
    for (const auto& q : scores.Rows) {
      // The tally is given no unknown positions and must still match, so an unknown cell counts in
      // the scores although it gives no changed cell. Rows are tallied across the matched columns,
      // and the columns below across the matched rows.
      const auto t = CellTally::RowPair(ga, gb, q.IndexA, q.IndexB, mc, false);
      ASSERT_EQ((std::pair{q.Agree, q.Diff}), (std::pair{t.Agree, t.Differ}));
    }
    ASSERT_EQ(scores.Columns.size(), static_cast<std::size_t>(mc.Count()));
    for (const auto& q : scores.Columns) {
      const auto t = CellTally::ColumnPair(ga, gb, q.IndexA, q.IndexB, mr, false);
      ASSERT_EQ((std::pair{q.Agree, q.Diff}), (std::pair{t.Agree, t.Differ}));
    }
  }
}

// A pairing long enough to be walked in pieces: the pieces, walked in
// parallel, join into the same scores and changed cells, in the same order,
// as one walk on one processor, and the columns' counts add up across pieces.
TEST(ScoreCalculator, LongWalkInPiecesGivesTheSameResultOnAnyProcessorCount) {
  std::mt19937 rng(17);
  std::vector<Cell> ca, cb;
  std::vector<CellPositions::Position> unknown;
  const int rows = 20'000, cols = 3;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if (rng() % 4)
        ca.emplace_back(r, c, std::to_string(rng() % 2), rng() % 7 ? std::nullopt : std::optional<std::string>("n"));
      if (rng() % 4) cb.emplace_back(r, c, std::to_string(rng() % 2));
      if (rng() % 50 == 0) unknown.emplace_back(r, c);
    }
  const SheetGrid ga(FromCells("A", ca)), gb(FromCells("B", cb));
  std::vector<Correspondence> rp;
  // Each step takes at least one index and the conditions keep both within range: an A-only pair
  // is forced once B is used up, a B-only pair once A is. About eight steps in ten match, so gaps
  // are spread along the whole length.
  for (int i = 0, j = 0; i < rows || j < rows;) {
    const unsigned pick = rng() % 10;
    if (i < rows && j < rows && pick < 8)
      rp.push_back({i++, j++});
    else if (i < rows && (pick == 8 || j == rows))
      rp.push_back({i++, -1});
    else
      rp.push_back({-1, j++});
  }
  const std::vector<Correspondence> cp{{0, 1}, {1, -1}, {2, 0}, {-1, 2}};  // not monotone
  const CellPositions ua(unknown);

  const auto run = [&](int processors, std::vector<CellPair>& diffs) {
    // A named local stays alive until the result has been computed; an unnamed temporary would be
    // destroyed at the end of its own statement, before the walk.
    Ruvex::Core::Common::ProcessorCount::Override count(processors);
    return ScoreCalculator::ComputeWithDiffs({.GridA = ga,
                                              .GridB = gb,
                                              .RowPairs = rp,
                                              .ColumnPairs = cp,
                                              .ByFormula = false,
                                              .UnknownA = ua,
                                              .UnknownB = {},
                                              .Diffs = diffs});
  };
  std::vector<CellPair> one, two, extracted;
  const auto s1 = run(1, one), s2 = run(2, two);
  EXPECT_EQ(s1.Rows, s2.Rows);
  EXPECT_EQ(s1.Columns, s2.Columns);
  ASSERT_EQ(one.size(), two.size());
  for (std::size_t k = 0; k < one.size(); ++k) ASSERT_TRUE(one[k] == two[k]);
  DiffExtractor::Extract({.GridA = ga,
                          .GridB = gb,
                          .RowPairs = rp,
                          .ColumnPairs = cp,
                          .ByFormula = false,
                          .UnknownA = ua,
                          .UnknownB = {},
                          .Diffs = extracted});
  ASSERT_EQ(extracted.size(), two.size());
  for (std::size_t k = 0; k < two.size(); ++k) ASSERT_TRUE(extracted[k] == two[k]);

  const MatchedLines mr = MatchedLines::Of(rp), mc = MatchedLines::Of(cp);
  ASSERT_EQ(s2.Rows.size(), static_cast<std::size_t>(mr.Count()));
  // Every 97th row score is tallied again, which samples the whole length of the walk.
  for (std::size_t k = 0; k < s2.Rows.size(); k += 97) {
    const auto t = CellTally::RowPair(ga, gb, s2.Rows[k].IndexA, s2.Rows[k].IndexB, mc, false);
    ASSERT_EQ((std::pair{s2.Rows[k].Agree, s2.Rows[k].Diff}), (std::pair{t.Agree, t.Differ}));
  }
  // A column's counts gather cells from rows all along the sheet, so a piece dropped or added
  // twice would show up here.
  for (const auto& q : s2.Columns) {
    const auto t = CellTally::ColumnPair(ga, gb, q.IndexA, q.IndexB, mr, false);
    ASSERT_EQ((std::pair{q.Agree, q.Diff}), (std::pair{t.Agree, t.Differ}));
  }
}

// Lines weighed once ahead score every pair exactly as the tallies that weigh
// cells as they read them, on random lines with comments and links, through
// monotone and non-monotone cross pairings; a line left out by the cap falls
// back to the evaluator given.
TEST(WeighedLines, ScorePairsExactlyAsTheTallies) {
  std::mt19937 rng(23);
  // Gives no text two times in three, otherwise a number below n; with n = 2, two texts that are
  // present are often equal.
  const auto text = [&](int n) {
    return rng() % 3 ? std::optional<std::string>() : std::optional<std::string>(std::to_string(rng() % n));
  };
  for (int round = 0; round < 60; ++round) {
    const int rows = 8, cols = 1 + rng() % 7;
    std::vector<Cell> ca, cb;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (rng() % 3) ca.emplace_back(r, c, std::to_string(rng() % 3), text(2), std::nullopt, std::nullopt, text(2));
        if (rng() % 3) cb.emplace_back(r, c, std::to_string(rng() % 3), text(2), std::nullopt, std::nullopt, text(2));
      }
    const auto a = FromCells("A", ca), b = FromCells("B", cb);
    const SheetGrid ga(a), gb(b);
    std::vector<CellWeight> wa, wb;
    // One weight per cell, in the order the cells were made. Fractions such as 0.1 are not exact
    // in binary, so adding the same terms in another order could change the last bits, which the
    // exact comparisons in the loop below would catch.
    for (std::size_t k = 0; k < ca.size(); ++k)
      wa.push_back({1.0 + rng() % 4, 0.5 * (rng() % 3), 0.25 * (rng() % 5), 0.1 * (rng() % 7), 0.3, 0.7});
    for (std::size_t k = 0; k < cb.size(); ++k)
      wb.push_back({1.0 + rng() % 4, 0.5 * (rng() % 3), 0.25 * (rng() % 5), 0.1 * (rng() % 7), 0.9, 0.2});
    const auto weightsA = CellTally::FromList(ga, wa), weightsB = CellTally::FromList(gb, wb);
    std::vector<int> perm(cols);
    for (int i = 0; i < cols; ++i) perm[i] = i;
    // Even rounds keep the columns in order and odd rounds shuffle them, giving both monotone and
    // crossing pairings.
    if (round % 2) std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<Correspondence> pairing;
    for (int i = 0; i < cols; ++i) pairing.push_back(rng() % 4 ? Correspondence{i, perm[i]} : Correspondence{i, -1});
    const MatchedLines columns = MatchedLines::Of(pairing);
    const bool byFormula = round % 3 == 0;
    const std::vector<int> linesA{0, 2, 3, 5, 7}, linesB{1, 2, 4, 6, 7};
    // This evaluator runs with default options and serves as the fallback; the one built below for
    // the expected result carries the move penalty 0.7 that is also handed to Scoring.
    const auto scored =
        SheetComparator::BuildRowEval(ga, gb, columns, byFormula, ComparisonOptions{}, weightsA, weightsB);
    // Room for about half of A's lines only: the others fall back.
    const std::size_t cap = ga.Row(0).size() + ga.Row(2).size();
    const auto weighedA = std::make_shared<const WeighedLines>(ga, linesA, true, columns, true, weightsA, cap);
    ASSERT_TRUE(weighedA->Of(0));
    // B's lines hold at most 8 * 7 = 56 cells, well under 1000, so only a line of A can be left
    // out.
    const auto eval = WeighedLines::Scoring(
        scored, weighedA, std::make_shared<const WeighedLines>(gb, linesB, true, columns, false, weightsB, 1000),
        byFormula, 0.7);
    const auto expected = SheetComparator::BuildRowEval(
        ga, gb, columns, byFormula,
        [] {
          ComparisonOptions o;
          o.MoveDiffPenalty = 0.7;
          return o;
        }(),
        weightsA, weightsB);
    for (const int x : linesA)
      for (const int y : linesB) {
        const auto got = eval(x, y);
        // A line of A that was not held is scored by the fallback with its own options, so the
        // expected value has to be picked per line.
        const auto want = weighedA->Of(x) ? expected(x, y) : scored(x, y);
        ASSERT_EQ(got.Agree, want.Agree);
        ASSERT_EQ(got.Diff, want.Diff);
        ASSERT_EQ(got.Similarity, want.Similarity);  // the same sums in the same order: bit for bit
        ASSERT_EQ(got.AgreedRarity, want.AgreedRarity);
      }
  }
  // A line that would take the cells held past the cap is left out, with every line after it.
  const SheetGrid grid(FromCells("A", {Cell(0, 0, "x"), Cell(0, 1, "y"), Cell(1, 0, "z")}));
  const std::vector<CellWeight> weights(3);
  const MatchedLines columns = MatchedLines::Of(Diagonal(2));
  const WeighedLines two(grid, {0, 1}, true, columns, true, CellTally::FromList(grid, weights), 2);
  ASSERT_TRUE(two.Of(0));
  EXPECT_EQ(two.Of(0)->size(), 2u);
  EXPECT_FALSE(two.Of(1));
  EXPECT_FALSE(two.Of(2));
  // With a cap of 1 even the first line is too long: it is left out whole, not cut down to fit.
  EXPECT_FALSE(WeighedLines(grid, {0, 1}, true, columns, true, CellTally::FromList(grid, weights), 1).Of(0));
}
