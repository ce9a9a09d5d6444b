/*
 * Checks that SharedCellKeys, used as a sieve ahead of the evaluation of row pairs, drops no pair
 * that matters. Generated cells go through FromCells into a SheetGrid per side, and the sieve is
 * built from both grids, two lists of rows and the matched columns. Some tests hold its verdict on
 * each listed pair against a full count by CellTally; the others run DetectAxisMoves with and
 * without it and want equal results. Without a bound, a dropped pair must agree in nothing; with
 * one, it must fall short of the floor or the least rarity that the bound names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Sheets/CellTally.h"
#include "Ruvex.Core/Comparison/Sheets/SharedCellKeys.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Matching::Pairing;

namespace {

using OptText = Cell::OptText;

// Rows of 4 cells whose keys, comments, links and formulas repeat with short
// periods, so that many row pairs share something at some column and many
// share nothing, some only at another column. Rows from `copyFrom` on hold
// the cells of side A's row (r - shift), moved there.
std::vector<Cell> Rows(int rows, int salt, int copyFrom = -1, int shift = 0) {
  std::vector<Cell> cells;
  for (int r = 0; r < rows; ++r) {
    // Ten rows are copied; the default copyFrom of -1 turns copying off.
    const bool copied = copyFrom >= 0 && r >= copyFrom && r < copyFrom + 10;
    // Side A is built with salt 0, so a copied row needs seed 0 as well to repeat its cells. With
    // copyFrom 31 and shift 20, row 31 takes the cells of row 11.
    const int from = copied ? r - shift : r, seed = copied ? 0 : salt;
    for (int c = 0; c < 4; ++c) {
      // The salt has no effect in column 0, where it is multiplied by 0, so equal rows of both
      // sides share that text. In column 1, row 1 gives 4 with salt 0 and 9 with salt 5.
      const int v = (from * (3 + c) + seed * c) % 29;
      // The seed changes the note but not which cells carry one: row 5, column 0 has "n5" with
      // seed 0 and "n3" with seed 5.
      const OptText comment = (from + c) % 5 == 0 ? OptText("n" + std::to_string((from + seed) % 7)) : std::nullopt;
      // Independent of the seed, so rows a multiple of three apart share a formula even where
      // their texts differ.
      const OptText formula = c == 2 ? OptText("=F" + std::to_string(from % 3)) : std::nullopt;
      // Column 0 gets no link, as 0 % 7 is 0; row 4 has one in column 2, as 8 % 7 is 1.
      const OptText link = (from * c) % 7 == 1 ? OptText("https://l/" + std::to_string(from % 4)) : std::nullopt;
      // Column 3 takes the suffix of column 0, so the same text can turn up in two columns: with
      // salt 0, row 4 of column 0 and row 2 of column 3 both read "v12_0".
      cells.emplace_back(r, c, "v" + std::to_string(v) + "_" + std::to_string(c == 3 ? 0 : c), comment, formula,
                         std::nullopt, link);
    }
  }
  return cells;
}

// The two lists repeat the one-sided entries of rows, and move detection is handed all three, so
// they must stay in step.
struct RowPairing {
  Pairing rows;
  std::vector<int> onlyA, onlyB;
};

// Every sixth of 60 rows of A matched to the same row of B (of 70), the rest one-sided.
RowPairing FewMatched() {
  // Gives 10 matched rows (0, 6, ... 54), 50 one-sided rows of A and 60 of B.
  RowPairing p;
  for (int r = 0; r < 60; ++r)
    if (r % 6 == 0)
      p.rows.push_back({r, r});
    else
      p.rows.push_back({r, -1}), p.onlyA.push_back(r);
  // Rows 60 and 66 also divide by six but have no counterpart in A, hence the extra test for r >=
  // 60.
  for (int r = 0; r < 70; ++r)
    if (r >= 60 || r % 6 != 0) p.rows.push_back({-1, r}), p.onlyB.push_back(r);
  return p;
}

}  // namespace

TEST(SharedCellKeys, PairsLeftOutAgreeWithNothing) {
  const auto a = FromCells("S", Rows(60, 0)), b = FromCells("S", Rows(70, 5));
  const SheetGrid gridA(a), gridB(b);
  // Columns 0..2 matched in order, column 3 of A with none, of B with none.
  const Pairing columns{{0, 0}, {1, 1}, {2, 2}, {3, -1}, {-1, 3}};
  const MatchedLines cross = MatchedLines::Of(columns);
  std::vector<int> linesA, linesB;
  // Odd rows of A, and row 0 of B below, are left out of the lists on purpose: the last check of
  // this test asks about the pair (1, 0), which the sieve was not told of.
  for (int r = 0; r < 60; r += 2) linesA.push_back(r);
  for (int r = 1; r < 70; ++r) linesB.push_back(r);
  // Each part weighs 1, so an AgreedWeight of 0 means that nothing agreed. A part weighing nothing
  // could hide an agreement.
  const CellTally::Weights one = [](const Cell&) { return CellWeight{1, 1, 1, 1, 1, 1}; };
  for (const bool byFormula : {false, true}) {
    const SharedCellKeys keys({gridA, gridB, linesA, linesB, true, cross, byFormula});
    int left = 0, kept = 0;
    for (const int x : linesA)
      for (const int y : linesB) {
        const auto s = CellTally::CountScored(gridA.Row(x), gridB.Row(y), CrossKey::Column, cross, byFormula, one, one);
        // The promise runs one way only: a kept pair may still agree in nothing, so it is counted
        // but not checked.
        if (keys.MayAgree(x, y)) {
          ++kept;
          continue;
        }
        ++left;
        EXPECT_EQ(s.AgreedWeight, 0) << x << " " << y << " byFormula " << byFormula;
        EXPECT_EQ(CellTally::RowPair(gridA, gridB, x, y, cross, byFormula).Agree, 0);
      }
    // Without this, a sieve that keeps each pair would pass, since the checks in the loop would
    // not run at all.
    EXPECT_GT(left, 0);
    EXPECT_GT(kept, 0);
    // Lines outside the lists are never left out.
    EXPECT_TRUE(keys.MayAgree(1, 0));
  }
}

TEST(SharedCellKeys, MovesAreTheSameWithAndWithoutTheSieve) {
  // B's rows 31..40 are A's rows 11..20.
  const auto a = FromCells("S", Rows(60, 0)), b = FromCells("S", Rows(70, 5, 31, 20));
  const SheetGrid gridA(a), gridB(b);
  const Pairing columns{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  const MatchedLines cross = MatchedLines::Of(columns);
  // A few matched rows, the rest one-sided; weak matches are released too.
  const auto [rows, onlyA, onlyB] = FewMatched();
  const CellTally::Weights one = [](const Cell&) { return CellWeight{1, 1, 1, 1, 1, 1}; };
  ComparisonOptions o;
  // The high release floor brings matched rows into the search too, and the low move floor without
  // an opening cost leaves room for many moves that a wrong sieve could lose.
  o.WeakMatchReleaseFloor = 0.9;
  o.MoveFloor = 0.2;
  o.MoveOpenCost = 0;
  const auto eval = SheetComparator::BuildRowEval(gridA, gridB, cross, false, o, one, one);
  const auto has = [](int) { return true; };
  const SheetComparator::HasCells hasCells = has;
  const SheetComparator::MoveSearch search{.Pairing = rows,
                                           .OnlyA = onlyA,
                                           .OnlyB = onlyB,
                                           .Evaluate = eval,
                                           .Options = o,
                                           .LeastAgreedRarity = 0,
                                           .HasCellsA = hasCells,
                                           .HasCellsB = hasCells};
  const auto plain = SheetComparator::DetectAxisMoves(search);
  // A copy of the same search, so that the sieve is the only difference between the two runs.
  SheetComparator::MoveSearch withSieve = search;
  // The sieve is built on demand for the line lists that the detection passes in. It captures the
  // grids and the matched columns by reference, so they must outlive the call.
  withSieve.Sieve = [&](const std::vector<int>& linesA, const std::vector<int>& linesB) {
    return SharedCellKeys({gridA, gridB, linesA, linesB, true, cross, false});
  };
  const auto sieved = SheetComparator::DetectAxisMoves(withSieve);
  // Guards against comparing two empty results.
  ASSERT_FALSE(plain.Moved.empty());
  EXPECT_EQ(sieved.Pairing, plain.Pairing);
  EXPECT_EQ(sieved.Moved, plain.Moved);
  EXPECT_EQ(sieved.OnlyA, plain.OnlyA);
  EXPECT_EQ(sieved.OnlyB, plain.OnlyB);
}

namespace {

// Weights that vary with a cell's text: some parts weigh nothing, rarities
// differ, and `negative` gives every fifth cell a weight below zero.
CellTally::Weights VaryingWeights(int salt, bool negative = false) {
  // Captures by value, because the returned function outlives the parameters.
  return [salt, negative](const Cell& cell) {
    // The salt enters the hash, so the two sides can weigh one and the same text differently.
    std::size_t h = 1469598103934665603ull + static_cast<std::size_t>(salt);
    // The cast keeps bytes above 127 from being sign-extended into the hash.
    for (const char ch : cell.Content()) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    // Each divisor is the product of the moduli before it (5, 15, 30), so the parts vary
    // independently. For h = 127 they are 1.4, 1, 0 and 0, followed by the two constants.
    CellWeight w{static_cast<double>(h % 5) * 0.7,
                 static_cast<double>(h / 5 % 3),
                 static_cast<double>(h / 15 % 2),
                 static_cast<double>(h / 30 % 4),
                 1.5,
                 0.5};
    if (negative && h / 120 % 5 == 0) w.Content = -1;
    return w;
  };
}

}  // namespace

TEST(SharedCellKeys, PairsBelowTheBoundAreNeverEdges) {
  // B's rows 31..40 are A's rows 11..20, so some pairs agree in full.
  const auto a = FromCells("S", Rows(60, 0)), b = FromCells("S", Rows(70, 5, 31, 20));
  const SheetGrid gridA(a), gridB(b);
  const Pairing columns{{0, 0}, {1, 1}, {2, 2}, {3, -1}, {-1, 3}};
  const MatchedLines cross = MatchedLines::Of(columns);
  std::vector<int> linesA, linesB;
  for (int r = 0; r < 60; ++r) linesA.push_back(r);
  for (int r = 0; r < 70; ++r) linesB.push_back(r);
  struct Case {
    // The same three numbers go into the bound and into the test for an edge; the two must agree
    // for the comparison to mean anything.
    double floor, penalty, leastRarity;
    bool negative;
  };
  for (const Case c : {Case{0.3, 3, 3, false}, Case{0.3, 3, 0, false}, Case{0.05, 1, 0.5, false},
                       Case{0.6, 0, 2, false}, Case{0.3, 3, 3, true}}) {
    // Only side A gets negative weights, and only in the last case.
    const CellTally::Weights wa = VaryingWeights(1, c.negative), wb = VaryingWeights(2);
    const SharedCellKeys::Bound bound{wa, wb, c.floor, c.penalty, c.leastRarity};
    // Built from the same input without the bound, to tell which pairs the bound itself leaves
    // out.
    const SharedCellKeys plain({gridA, gridB, linesA, linesB, true, cross, false});
    const SharedCellKeys keys({gridA, gridB, linesA, linesB, true, cross, false}, &bound);
    // bounded counts pairs that share something yet are dropped because of the bound. With
    // negative weights it must stay below 60 * 70 / 4 = 1050 of the 4200 pairs.
    int bounded = 0, edges = 0;
    for (const int x : linesA)
      for (const int y : linesB) {
        const auto s = CellTally::CountScored(gridA.Row(x), gridB.Row(y), CrossKey::Column, cross, false, wa, wb);
        // An edge must pass both tests. With penalty 3, an agreed weight of 3 against a differing
        // weight of 2 gives 3 / (3 + 6), about 0.33, which passes a floor of 0.3.
        const bool edge = SheetComparator::Ratio(s.AgreedWeight, s.DifferingWeight, c.penalty) >= c.floor &&
                          s.AgreedRarity >= c.leastRarity;
        edges += edge;
        if (keys.MayAgree(x, y)) continue;
        EXPECT_FALSE(edge) << x << " " << y << " floor " << c.floor << " penalty " << c.penalty;
        bounded += plain.MayAgree(x, y);
      }
    // Without edges, the check that none is dropped would hold for nothing.
    EXPECT_GT(edges, 0) << c.floor;
    // The bound leaves out pairs that share something, except where it cannot hold.
    if (c.negative)
      EXPECT_LT(bounded, 60 * 70 / 4);
    else
      EXPECT_GT(bounded, 0) << c.floor;
  }
}

TEST(SharedCellKeys, MovesAreTheSameWithTheBoundAndWithCounts) {
  const auto a = FromCells("S", Rows(60, 0)), b = FromCells("S", Rows(70, 5, 31, 20));
  const SheetGrid gridA(a), gridB(b);
  const Pairing columns{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  const MatchedLines cross = MatchedLines::Of(columns);
  const auto [rows, onlyA, onlyB] = FewMatched();
  const CellTally::Weights wa = VaryingWeights(1), wb = VaryingWeights(2);
  for (const double floor : {0.2, 0.4}) {
    ComparisonOptions o;
    o.WeakMatchReleaseFloor = 0.9;
    o.MoveFloor = floor;
    o.MoveOpenCost = 0;
    const auto eval = SheetComparator::BuildRowEval(gridA, gridB, cross, false, o, wa, wb);
    // The same evaluator built with empty weights; it is handed to the sieved search alone, as its
    // Counts.
    const auto counts = SheetComparator::BuildRowEval(gridA, gridB, cross, false, o, {}, {});
    const auto has = [](int) { return true; };
    // Floor and penalty come from the options, and 1.0 repeats LeastAgreedRarity in the search
    // below. A stricter bound could drop pairs that the detection would accept. It is passed on by
    // pointer and must live until the detection returns.
    const SharedCellKeys::Bound bound{wa, wb, o.MoveFloor, o.MoveDiffPenalty, 1.0};
    const SheetComparator::HasCells hasCells = has;
    const SheetComparator::MoveSearch search{.Pairing = rows,
                                             .OnlyA = onlyA,
                                             .OnlyB = onlyB,
                                             .Evaluate = eval,
                                             .Options = o,
                                             .LeastAgreedRarity = 1.0,
                                             .HasCellsA = hasCells,
                                             .HasCellsB = hasCells};
    const auto plain = SheetComparator::DetectAxisMoves(search);
    SheetComparator::MoveSearch withSieve = search;
    withSieve.Sieve = [&](const std::vector<int>& linesA, const std::vector<int>& linesB) {
      return SharedCellKeys({gridA, gridB, linesA, linesB, true, cross, false}, &bound);
    };
    withSieve.Counts = counts;
    const auto sieved = SheetComparator::DetectAxisMoves(withSieve);
    ASSERT_FALSE(plain.Moved.empty()) << floor;
    EXPECT_EQ(sieved.Pairing, plain.Pairing);
    EXPECT_EQ(sieved.Moved, plain.Moved);
    EXPECT_EQ(sieved.OnlyA, plain.OnlyA);
    EXPECT_EQ(sieved.OnlyB, plain.OnlyB);
  }
}
