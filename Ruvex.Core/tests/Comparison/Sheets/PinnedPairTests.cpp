// A pinned pair stays a pair whatever move detection thinks of it: even when
// the two lines share nothing, the weak-match release never offers it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/tests/Comparison/SheetBuilder.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Correspondence;

namespace {

using TextRows = std::vector<std::vector<std::string>>;

// Every cell distinct, so every line is recognisable.
TextRows DistinctTexts(int rows, int columns) {
  // Creates the rows empty up front, because the loop below appends to them by index.
  TextRows out(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) out[r].push_back("r" + std::to_string(r) + "c" + std::to_string(c));
  return out;
}

// The block [first, first + count) of A moved to start at `to` in B.
TextRows WithRowsMoved(TextRows rows, int first, int count, int to) {
  // The rotated range ends at to + count, so the block ends there. With first 10, count 5 and to
  // 95, rows 15..99 slide up to 10..94 and rows 10..14 land on 95..99. This needs to >= first and
  // to + count within the sheet.
  std::rotate(rows.begin() + first, rows.begin() + first + count, rows.begin() + to + count);
  return rows;
}

// Does to each row what WithRowsMoved does to the list of rows. With first 5, count 5 and to 30,
// columns 10..34 slide to 5..29 and columns 5..9 land on 30..34. Each row must have at least to +
// count cells.
TextRows WithColumnsMoved(TextRows rows, int first, int count, int to) {
  for (auto& row : rows) std::rotate(row.begin() + first, row.begin() + first + count, row.begin() + to + count);
  return rows;
}

struct AccuracyPreset {
  const char* Name;
  int MaxRcIterations;
  bool TryBothOrders;
  // At 0.0 no matched pair is released, so the second preset checks the pin against ordinary move
  // detection alone, the first against the release as well.
  double WeakMatchReleaseFloor;
};

// What the front ends' accuracy settings put into the options.
constexpr AccuracyPreset AccuracyPresets[] = {{"Accuracy", 10, true, 0.7}, {"Speed", 1, false, 0.0}};

// Options not named by the preset keep their defaults; the tests add their pins to the returned
// copy.
ComparisonOptions PresetOptions(const AccuracyPreset& preset) {
  ComparisonOptions o;
  o.MaxRcIterations = preset.MaxRcIterations;
  o.TryBothOrders = preset.TryBothOrders;
  o.WeakMatchReleaseFloor = preset.WeakMatchReleaseFloor;
  return o;
}

// Looks for the exact pair, so a line that is listed one-sided, as {10, -1}, does not count as
// paired.
bool IsPaired(const SharedRuns<Correspondence>& pairs, int a, int b) {
  return std::find(pairs.begin(), pairs.end(), Correspondence{a, b}) != pairs.end();
}

// Matches on either index: a move taking A's line elsewhere breaks the pin just as one landing on
// B's line does.
bool AnyMoveOf(const SharedList<LineMatchQuality>& moved, int a, int b) {
  return std::any_of(moved.begin(), moved.end(), [&](const auto& m) { return m.IndexA == a || m.IndexB == b; });
}

bool IsListed(const SharedRuns<int>& lines, int index) {
  return std::find(lines.begin(), lines.end(), index) != lines.end();
}

// A block of five rows moved far down (A rows 11-15 to B rows 96-100), and A
// row 11 pinned to B row 11, which holds what was A row 16: the pinned pair
// agrees in no cell.
struct MovedRowBlock : ::testing::Test {
  // Must be declared before B, whose initializer reads it; members are initialized in the order of
  // declaration.
  const TextRows A = DistinctTexts(120, 4);
  const TextRows B = WithRowsMoved(A, 10, 5, 95);
};

// The same situation on the other axis: A's columns 5..9 stand at 30..34 in B, and B's column 5
// holds what was A's column 10, so a pin of 5 to 5 joins two columns with no text in common.
struct MovedColumnBlock : ::testing::Test {
  const TextRows A = DistinctTexts(12, 40);
  const TextRows B = WithColumnsMoved(A, 5, 5, 30);
};

}  // namespace

// The control for the pinned tests: left alone, row 10 goes to 95, so a pin that keeps it at 10
// really overrides the detection.
TEST_F(MovedRowBlock, WithoutThePinTheBlockIsAMove) {
  const auto c =
      SheetComparator::Compare(SheetBuilder::FromRows(A), SheetBuilder::FromRows(B), PresetOptions(AccuracyPresets[0]));
  ASSERT_FALSE(c->MovedRows.empty());
  EXPECT_EQ(c->MovedRows->front().IndexA, 10);
  EXPECT_EQ(c->MovedRows->front().IndexB, 95);
}

// A broken pin could show in three places, so each is checked: the pair missing from RowPairs,
// either line in a move, or either line listed as redundant.
TEST_F(MovedRowBlock, PinnedRowPairHoldsInEveryPresetAndProcessorCount) {
  const auto a = SheetBuilder::FromRows(A), b = SheetBuilder::FromRows(B);
  for (const auto& preset : AccuracyPresets) {
    for (const int processors : {1, 4}) {
      SCOPED_TRACE(std::string(preset.Name) + ", " + std::to_string(processors) + " processors");
      // Declared inside the loop so that each comparison runs under its own processor count.
      Ruvex::Core::Common::ProcessorCount::Override count(processors);
      ComparisonOptions o = PresetOptions(preset);
      o.RowPins = PinMap(std::map<int, int>{{10, 10}});
      const auto c = SheetComparator::Compare(a, b, o);
      EXPECT_TRUE(IsPaired(c->RowPairs, 10, 10));
      EXPECT_FALSE(AnyMoveOf(c->MovedRows, 10, 10));
      EXPECT_FALSE(IsListed(c->RedundantRows.A, 10));
      EXPECT_FALSE(IsListed(c->RedundantRows.B, 10));
      // The rest of the block still moves.
      EXPECT_TRUE(std::any_of(c->MovedRows.begin(), c->MovedRows.end(),
                              [](const auto& m) { return m.IndexA == 11 && m.IndexB == 96; }));
    }
  }
}

TEST_F(MovedRowBlock, PerSheetPinsOfABookHoldToo) {
  // The alignment editor and "adjust" on a workbook pin through the per-sheet maps.
  const std::vector<SheetPtr> a{SheetBuilder::FromRows(A)}, b{SheetBuilder::FromRows(B)};
  // Pairs the single sheet of one book with the single sheet of the other.
  const std::vector<Correspondence> pairing{{0, 0}};
  for (const int processors : {1, 4}) {
    Ruvex::Core::Common::ProcessorCount::Override count(processors);
    ComparisonOptions o = PresetOptions(AccuracyPresets[0]);
    SheetPins pins;
    pins.RowPins = PinMap(std::map<int, int>{{10, 10}});
    // The pin goes in only here, under the key "S"; o.RowPins stays unset, so nothing else can
    // hold the pair.
    o.PerSheetPins = PerSheetPinsMap(std::map<std::string, SheetPins>{{"S", pins}});
    const auto book = BookComparator::Compare({.A = a, .B = b, .Pairing = pairing, .Options = o});
    // Fatal on failure, because the next line takes front() of this list.
    ASSERT_EQ(book->SheetPairs.size(), 1u);
    const auto& c = book->SheetPairs->front().Comparison;
    ASSERT_TRUE(c);
    EXPECT_TRUE(IsPaired(c->RowPairs, 10, 10)) << processors << " processors";
    EXPECT_FALSE(AnyMoveOf(c->MovedRows, 10, 10));
  }
}

TEST_F(MovedColumnBlock, PinnedColumnPairHoldsInEveryPresetAndProcessorCount) {
  const auto a = SheetBuilder::FromRows(A), b = SheetBuilder::FromRows(B);
  {
    // The unpinned control for columns, kept in a scope of its own: without a pin the first moved
    // column is 5.
    const auto free = SheetComparator::Compare(a, b, PresetOptions(AccuracyPresets[0]));
    ASSERT_FALSE(free->MovedColumns.empty());
    EXPECT_EQ(free->MovedColumns->front().IndexA, 5);
  }
  for (const auto& preset : AccuracyPresets) {
    for (const int processors : {1, 4}) {
      SCOPED_TRACE(std::string(preset.Name) + ", " + std::to_string(processors) + " processors");
      Ruvex::Core::Common::ProcessorCount::Override count(processors);
      ComparisonOptions o = PresetOptions(preset);
      o.ColumnPins = PinMap(std::map<int, int>{{5, 5}});
      const auto c = SheetComparator::Compare(a, b, o);
      EXPECT_TRUE(IsPaired(c->ColumnPairs, 5, 5));
      EXPECT_FALSE(AnyMoveOf(c->MovedColumns, 5, 5));
      EXPECT_FALSE(IsListed(c->RedundantColumns.A, 5));
      EXPECT_FALSE(IsListed(c->RedundantColumns.B, 5));
    }
  }
}

// Calls move detection directly, with an evaluator made up for the case, so that the outcome
// depends on the release and the pin and not on any alignment.
TEST(SheetComparator, ReleaseLeavesPinnedPairsOut) {
  // Two matched pairs, both sharing nothing; only the unpinned one is offered,
  // so only it gives its A line to the B line it matches best.
  const Ruvex::Core::Matching::Pairing pairing{{0, 0}, {1, 1}, {-1, 2}, {-1, 3}};
  const SheetComparator::Evaluator eval = [](int a, int b) {
    if (a == b) return MoveDetector::Evaluation{0, 4, 0.0, 0};
    if (b == a + 2) return MoveDetector::Evaluation{4, 0, 1.0, 0};
    return MoveDetector::Evaluation{0, 4, 0.0, 0};
  };
  ComparisonOptions o;
  // Both matched pairs agree in nothing and so lie below 0.7; the pin is what tells them apart.
  o.WeakMatchReleaseFloor = 0.7;
  const SheetComparator::HasCells has = [](int) { return true; };
  // With no one-sided A line to begin with, a move can come only from a released pair.
  const std::vector<int> onlyA, onlyB{2, 3};
  const auto moves = SheetComparator::DetectAxisMoves({.Pairing = pairing,
                                                       .OnlyA = onlyA,
                                                       .OnlyB = onlyB,
                                                       .Evaluate = eval,
                                                       .Options = o,
                                                       .LeastAgreedRarity = 0,
                                                       .HasCellsA = has,
                                                       .HasCellsB = has,
                                                       .Pins = PinMap(std::map<int, int>{{0, 0}})});
  ASSERT_EQ(moves.Moved.size(), 1u);
  EXPECT_EQ(moves.Moved[0].IndexA, 1);
  EXPECT_EQ(moves.Moved[0].IndexB, 3);
  EXPECT_NE(std::find(moves.Pairing.begin(), moves.Pairing.end(), Correspondence{0, 0}), moves.Pairing.end());
  EXPECT_EQ(moves.OnlyB, (std::vector<int>{1, 2}));
}
