/*
 * Checks how paired rows and columns turn into changed cells, unknown cells and line scores.
 * Pairings are lists of index pairs in which -1 stands for a line without a partner, and the grids
 * are looked up through them. Fixed examples pin the special cases, such as missing cells,
 * comments, uncached formulas and moved rows. Randomized tests then hold the fast tallies and the
 * combined walk to slower or separate calculations, with fixed seeds so that a failure can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <random>

#include "ComparisonFixtures.h"
#include "Ruvex.Core/Comparison/CellMatch.h"
#include "Ruvex.Core/Comparison/CellTally.h"
#include "Ruvex.Core/Comparison/DiffExtractor.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Matching::Correspondence;

namespace {
// Pairs each line with the one of the same index, for sheets in which nothing was inserted or
// removed.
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
  const std::vector<Correspondence> columns{{0, 0}, {-1, 1}, {1, 2}};
  std::vector<CellPair> out;
  DiffExtractor::Extract(ga, gb, Diagonal(2), columns, false, {}, {}, out);
  // The equal "k" cells give no pair, and neither does "new", because its inserted column has no
  // partner in A.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].A == Cell(0, 1, "x"));
  EXPECT_TRUE(out[0].B == Cell(0, 2, ""));  // A only: the B side is empty at the B position
  EXPECT_TRUE(out[1].A == Cell(1, 0, "v", std::string("note")));  // only the comment differs
  // B's "y" in column 2 maps back through the pair {1, 2}, so the empty A cell stands at column 1
  // and not at column 2.
  EXPECT_TRUE(out[2].A == Cell(1, 1, ""));
  EXPECT_TRUE(out[2].B == Cell(1, 2, "y"));
}

TEST(UnknownCellExtractor, ValuesOfUncachedFormulasAreUnknownNotChanged) {
  const auto a = FromCells("A", {Cell(0, 0, "", std::string("why"), std::string("=1+1")), Cell(1, 0, "7"),
                                 Cell(2, 0, "", std::nullopt, std::string("=X"))});
  const auto b = FromCells("B", {Cell(0, 0, "2"), Cell(1, 0, "", std::nullopt, std::string("=3+4"))});
  const SheetGrid ga(a), gb(b);
  // Positions are row and column on their own side. A's formulas in rows 0 and 2 and B's formula
  // in row 1 have no known value.
  const CellPositions ua({{0, 0}, {2, 0}}), ub({{1, 0}});
  const std::vector<Correspondence> rows{{0, 0}, {1, 1}, {2, -1}};
  std::vector<CellPair> diffs;
  DiffExtractor::Extract(ga, gb, rows, Diagonal(1), false, ua, ub, diffs);
  // Rows 0 and 1 each have an unknown value on one side and row 2 has no partner. Not even the
  // comment that only A has in row 0 makes a changed pair.
  EXPECT_TRUE(diffs.empty());
  const auto unknown = UnknownCellExtractor::Extract(ga, gb, rows, Diagonal(1), {}, {}, ua, ub);
  ASSERT_EQ(unknown.size(), 2u);  // A row 2 is one-sided: no entry
  // The two flags at the end tell which side is unknown: A in this entry, B in the next.
  EXPECT_TRUE(unknown[0] == (UnknownCellPair{Cell(0, 0, "", std::string("why")), Cell(0, 0, "2"), true, false}));
  EXPECT_TRUE(unknown[1] == (UnknownCellPair{Cell(1, 0, "7"), Cell(1, 0, ""), false, true}));
  // Without unknown positions (comparing formulas) nothing is unknown.
  EXPECT_TRUE(UnknownCellExtractor::Extract(ga, gb, rows, Diagonal(1), {}, {}, {}, {}).empty());
  // A moved row maps its unknown cell to the row it moved to.
  const std::vector<Correspondence> split{{0, -1}, {1, 1}, {2, -1}, {-1, 0}};
  const std::vector<LineMatchQuality> moved{{0, 0, 0, 1}};
  const auto viaMove = UnknownCellExtractor::Extract(ga, gb, split, Diagonal(1), moved, {}, CellPositions({{0, 0}}), {});
  ASSERT_EQ(viaMove.size(), 1u);
  EXPECT_TRUE(viaMove[0].B == Cell(0, 0, "2"));
}

TEST(ScoreCalculator, CommentsCountAsDifferences) {
  const auto a = FromCells("A", {Cell(0, 0, "a", std::string("c1")), Cell(0, 1, "b")});
  const auto b = FromCells("B", {Cell(0, 0, "a", std::string("c2")), Cell(0, 1, "b")});
  const auto s = ScoreCalculator::Compute(SheetGrid(a), SheetGrid(b), Diagonal(1), Diagonal(2), false);
  // The numbers are index A, index B, agreeing and differing cells. Column 0 has equal text but
  // other comments and counts as differing, column 1 agrees, so the row scores 1 and 1.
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
        // A third of the positions get no cell and there are only three values, so missing, equal
        // and different cells all turn up often.
        if (rng() % 3) ca.emplace_back(r, c, std::to_string(rng() % 3));
        if (rng() % 3) cb.emplace_back(r, c, std::to_string(rng() % 3));
      }
    const auto a = FromCells("A", ca), b = FromCells("B", cb);
    const SheetGrid ga(a), gb(b);
    std::vector<int> perm(cols);
    for (int i = 0; i < cols; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<Correspondence> pairing;
    // About one column in four stays unpaired; the others follow the shuffled order, so pairs may
    // cross.
    for (int i = 0; i < cols; ++i) pairing.push_back(rng() % 4 ? Correspondence{i, perm[i]} : Correspondence{i, -1});
    const MatchedLines matched = MatchedLines::Of(pairing);
    for (int ra = 0; ra < rows; ++ra) {
      // Any B row may be compared, so the tally cannot rely on equal row indexes.
      const int rb = rng() % rows;
      int agree = 0, differ = 0;
      for (const auto& p : pairing) {
        if (p.A < 0 || p.B < 0) continue;
        const Cell* x = ga.Find(ra, p.A);
        const Cell* y = gb.Find(rb, p.B);
        // A position empty on both sides counts neither as agreement nor as difference; a cell on
        // one side alone differs.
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
  // The expected sums use the first number as the weight of the key, the second as that of the
  // comment and the fourth as the key's rarity.
  const std::vector<CellWeight> wa{{1, 0.5, 0, 2, 4, 0}, {1, 0, 0, 2, 0, 0}, {3, 0, 0, 1, 0, 0}};
  const std::vector<CellWeight> wb{{2, 0.25, 0, 4, 2, 0}, {1, 0.75, 0, 2, 2, 0}};
  const auto s = CellTally::CountScored(ga.Row(0), gb.Row(0), CrossKey::Column, MatchedLines::Of(Diagonal(3)), false,
                                       CellTally::FromList(ga, wa), CellTally::FromList(gb, wb));
  // Column 0 has equal keys, but its comments differ, so as a cell it counts as differing although
  // its key still earns agreed weight below.
  EXPECT_EQ(s.Agree, 0);
  EXPECT_EQ(s.Differ, 3);
  // Weights are added over both sides, 1 + 2 = 3, whereas the rarity below is averaged.
  EXPECT_DOUBLE_EQ(s.AgreedWeight, 3);        // the equal keys of column 0
  EXPECT_DOUBLE_EQ(s.AgreedRarity, 3);        // (2 + 4) / 2
  // In order: 0.5 + 0.25 for the comments of column 0, 1 + 1 for the keys of column 1, 0.75 for
  // the comment only B has there, and 3 for the cell only A has.
  EXPECT_DOUBLE_EQ(s.DifferingWeight, 0.75 + 2 + 0.75 + 3);  // comments, keys, lone comment, lone cell
}

// The one-walk scores and changed cells against the line-by-line tallies and
// the changed-cell extractor, on random sheets and random pairings.
TEST(ScoreCalculator, OneWalkAgreesWithLineByLineTallies) {
  std::mt19937 rng(9);
  // Builds a pairing that never crosses: both indexes only grow, and each line of either side
  // appears exactly once, with a partner or with -1. The last loop adds the B lines left over.
  const auto randomPairing = [&](int n, int m) {
    std::vector<Correspondence> p;
    int j = 0;
    for (int i = 0; i < n; ++i) {
      while (j < m && rng() % 4 == 0) p.push_back({-1, j++});
      if (j < m && rng() % 4) p.push_back({i, j++});
      else p.push_back({i, -1});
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
        if (rng() % 3) ca.emplace_back(r, c, std::to_string(rng() % 3), rng() % 5 ? std::nullopt : std::optional<std::string>("n"));
        if (rng() % 3) cb.emplace_back(r, c, std::to_string(rng() % 3));
        // Unknown positions are drawn separately from the cells, so some of them may point at a
        // place where A has no cell.
        if (rng() % 9 == 0) unknown.emplace_back(r, c);
      }
    const SheetGrid ga(FromCells("A", ca)), gb(FromCells("B", cb));
    const auto rp = randomPairing(rows, rows), cp = randomPairing(cols, cols);
    const CellPositions ua(unknown);
    std::vector<CellPair> walked, extracted;
    const auto scores = ScoreCalculator::ComputeWithDiffs(ga, gb, rp, cp, false, ua, {}, walked);
    DiffExtractor::Extract(ga, gb, rp, cp, false, ua, {}, extracted);
    ASSERT_EQ(walked.size(), extracted.size());
    // The order must match as well as the content, since entries are compared index by index.
    for (std::size_t k = 0; k < walked.size(); ++k) ASSERT_TRUE(walked[k] == extracted[k]);
    const MatchedLines mr = MatchedLines::Of(rp), mc = MatchedLines::Of(cp);
    // One score is expected for each matched pair; lines without a partner get none.
    ASSERT_EQ(scores.Rows.size(), static_cast<std::size_t>(mr.Count()));
    for (const auto& q : scores.Rows) {
      // The tally is given no unknown positions although the walk was, so equality here also shows
      // that unknown cells do not change the scores.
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
