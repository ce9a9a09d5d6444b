/*
 * Aligns the rows of two small sheets and checks the resulting pairing, in which -1 marks a line
 * without a partner. Long runs of empty lines are shortened before the alignment and put back
 * afterwards, so those steps are tested alone on line patterns and then through the whole matcher.
 * Pins and forbidden pairs narrow what may be matched. The last test makes memory scarce and
 * expects the same pairing from the fallback, along with a notice of the reason.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/tests/Support/PairingBuilder.h"

#include "Ruvex.Core/Common/ArrayPool.h"
#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Comparison/Alignment/AxisMatcher.h"
#include "Ruvex.Core/Comparison/Alignment/EmptyRunCompression.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.Core/Matching/TableCapacityExceededException.h"
#include "Ruvex.Core/tests/Comparison/SheetBuilder.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Matching::Pairings;
using Ruvex::Core::Model::Cell;

namespace {
// Every full line carries the same token, so lines built from a pattern differ in being empty or
// not and in nothing else.
LineRef Full() { return std::make_shared<const Line>(std::vector<LineToken>{{0, 1, -1, -1, 1, 0, 0}}); }

// Lines from a pattern: 'x' a line with a cell, '.' an empty line.
LineList Lines(const std::string& pattern) {
  LineList lines;
  for (const char c : pattern) lines.push_back(c == 'x' ? Full() : Line::Empty());
  return lines;
}

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

using Ruvex::Core::Testing::P;

// Matches rows with fixed settings, leaving the constraints and the empty-run threshold to vary. A
// threshold of 0 turns the shortening of empty runs off.
Pairing MatchRows(const SheetGrid& a, const SheetGrid& b, const AxisConstraints* constraints = nullptr,
                  int threshold = 256) {
  ProductLineCostModel model(ComparisonOptions{}, true);
  return AxisMatcher::Match({.Which = Axis::Row,
                             .GridA = a,
                             .GridB = b,
                             .ConsiderGaps = true,
                             .CostModel = model,
                             .MemoryMode = MemoryMode::Fast,
                             .Constraints = constraints,
                             .DisableBanding = false,
                             .BandBudgetBytes = 268'435'456,
                             .EmptyRunThreshold = threshold});
}

// Turns each value into a row of one cell, so a value's position in the list is its row index.
std::vector<std::vector<std::string>> Column(std::initializer_list<const char*> values) {
  std::vector<std::vector<std::string>> rows;
  for (const char* v : values) rows.push_back({v});
  return rows;
}
}  // namespace

TEST(AxisMatcher, AxisWithoutGapsPairsIndexesOverBothSheets) {
  const SheetGrid a(SheetBuilder::FromCells({Cell(2, 0, "x"), Cell(4, 1, "y")}));
  const SheetGrid b(SheetBuilder::FromCells({Cell(3, 0, "x"), Cell(9, 0, "z")}));
  ProductLineCostModel model(ComparisonOptions{}, true);
  const Pairing pairs = AxisMatcher::Match({.Which = Axis::Row,
                                            .GridA = a,
                                            .GridB = b,
                                            .ConsiderGaps = false,
                                            .CostModel = model,
                                            .MemoryMode = MemoryMode::Fast,
                                            .DisableBanding = false,
                                            .BandBudgetBytes = 0,
                                            .EmptyRunThreshold = 256});
  // The range is the union of both sheets' used rows: A covers 2 to 4 and B covers 3 to 9, so
  // pairs run from 2 to 9. Contents play no part, and rows before the first used one are left out.
  EXPECT_EQ(pairs, P({{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}));
  const SheetGrid none(SheetBuilder::FromCells({}));
  EXPECT_TRUE(AxisMatcher::Identity(Axis::Row, none, none).empty());
}

TEST(EmptyRunCompression, KeepsHalfTheThresholdAtEachEndOfALongRun) {
  // The threshold is exclusive: a run must be longer than 256 to be shortened, even when the whole
  // list is longer than that.
  EXPECT_FALSE(EmptyRunCompression::Compress(Lines("x" + Repeat('.', 256) + "x"), 256, nullptr));  // run of exactly 256
  EXPECT_FALSE(EmptyRunCompression::Compress(Lines(Repeat('.', 256)), 256, nullptr));              // 256 lines or fewer
  EXPECT_FALSE(EmptyRunCompression::Compress(Lines("x" + Repeat('.', 300)), 1, nullptr));

  const auto compressed = EmptyRunCompression::Compress(Lines("x" + Repeat('.', 300) + "x"), 256, nullptr);
  ASSERT_TRUE(compressed);
  EXPECT_EQ(compressed->Lines.size(), 258u);
  ASSERT_EQ(compressed->Slots.size(), 1u);
  // A slot holds the position in the shortened list, the first original line removed and the
  // number removed. The first two are equal here because nothing was cut earlier.
  EXPECT_EQ(compressed->Slots[0], (EmptyRunCompression::Slot{129, 129, 44}));
  EXPECT_EQ(compressed->Original[129], 129 + 44);

  const std::set<int> anchored{150};  // an anti-pinned empty line splits the run
  EXPECT_FALSE(EmptyRunCompression::Compress(Lines("x" + Repeat('.', 300) + "x"), 256, &anchored));
}

TEST(EmptyRunCompression, RemovedBlocksFaceEachOther) {
  Pairing out;
  // A has 50 removed lines from 100 on and B has 30 from 200 on. The surplus of 20 A lines comes
  // out first, unpaired, and the remaining 30 pair up in order from (120,200).
  EmptyRunCompression::EmitPaired({0, 100, 50}, {0, 200, 30}, out);
  ASSERT_EQ(out.size(), 50u);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(out[k], Correspondence::OnlyA(100 + k));
  for (int t = 0; t < 30; ++t) EXPECT_EQ(out[20 + t], Correspondence::Matched(120 + t, 200 + t));

  // Full round trip: 2 + 400 empty + 1 lines against 1 + 350 empty + 2.
  const LineList a = Lines("xx" + Repeat('.', 400) + "x"), b = Lines("x" + Repeat('.', 350) + "xx");
  const auto ca = EmptyRunCompression::Compress(a, 256, nullptr), cb = EmptyRunCompression::Compress(b, 256, nullptr);
  ASSERT_TRUE(ca && cb);
  // A pairing of the compressed lists: everything in order, the empty runs facing each other.
  Pairing compressed{{0, 0}, {1, -1}};
  // Each side keeps 256 empty lines, at 2 to 257 in A and at 1 to 256 in B. Both shortened lists
  // are 259 lines long, so the last index on either side is 258.
  for (int k = 0; k < 256; ++k) compressed.push_back({2 + k, 1 + k});
  compressed.push_back({258, 257});
  compressed.push_back({-1, 258});
  const Pairing full = EmptyRunCompression::Expand(compressed, &*ca, &*cb, a, b, nullptr, nullptr);
  EXPECT_NO_THROW(Pairings::Validate(full, 403, 353, "full"));
  // 400 empty A lines against 350 empty B lines: 50 alone first, then 350 pairs.
  EXPECT_EQ(full[2], Correspondence::OnlyA(2));
  EXPECT_EQ(full[52], Correspondence::Matched(52, 1));
  EXPECT_EQ(full[401], Correspondence::Matched(401, 350));
}

TEST(AxisMatcher, LongBlankStretchesAreAlignedCompressedAndRestored) {
  // Blank rows 2 to 1199 in A and 1 to 799 in B are both far beyond the default threshold, and
  // their lengths differ, so putting them back has to cope with a surplus.
  std::vector<Cell> cellsA{Cell(0, 0, "top"), Cell(1, 0, "a"), Cell(1200, 0, "end")};
  std::vector<Cell> cellsB{Cell(0, 0, "top"), Cell(800, 0, "end"), Cell(801, 0, "new")};
  const SheetGrid a(SheetBuilder::FromCells(cellsA)), b(SheetBuilder::FromCells(cellsB));
  const Pairing pairs = MatchRows(a, b);
  EXPECT_NO_THROW(Pairings::Validate(pairs, 1201, 802, "pairs"));
  EXPECT_EQ(pairs.front(), Correspondence::Matched(0, 0));
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), Correspondence::Matched(1200, 800)), pairs.end());
  EXPECT_EQ(pairs.back(), Correspondence::OnlyB(801));
  // Without compression the answer is the same.
  EXPECT_EQ(MatchRows(a, b, nullptr, 0), pairs);
}

TEST(AxisMatcher, PinsSplitTheAxisAndAppearInTheResult) {
  const SheetGrid a(SheetBuilder::FromRows(Column({"a0", "a1", "a2", "a3", "a4", "p", "a6", "a7"})));
  const SheetGrid b(SheetBuilder::FromRows(Column({"a0", "a1", "a2", "a3", "a4", "b5", "b6", "p", "a6"})));
  AxisConstraints constraints;
  // The pin joins the two "p" rows and divides the axis: A rows 0 to 4 face B rows 0 to 6 before
  // it, and A rows 6 and 7 face B row 8 after it.
  constraints.Pins = {{5, 7}};
  const Pairing pairs = MatchRows(a, b, &constraints);
  EXPECT_EQ(pairs, P({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {-1, 5}, {-1, 6}, {5, 7}, {6, 8}, {7, -1}}));

  // A pin at the end of B leaves the last segment with A lines only.
  AxisConstraints atEnd;
  // B row 8 is the last one, so A rows 2 to 7 have nothing left to face and must still appear,
  // each on its own.
  atEnd.Pins = {{1, 8}};
  const Pairing oneSided = MatchRows(a, b, &atEnd);
  EXPECT_NO_THROW(Pairings::Validate(oneSided, 8, 9, "pairs"));
  for (int k = 2; k < 8; ++k)
    EXPECT_NE(std::find(oneSided.begin(), oneSided.end(), Correspondence::OnlyA(k)), oneSided.end());
}

TEST(AxisMatcher, AntiPinsForbidPairsAndKeepEmptyLinesWhole) {
  const SheetGrid a(SheetBuilder::FromRows(Column({"x", "y", "z"})));
  const SheetGrid b(SheetBuilder::FromRows(Column({"x", "y", "z"})));
  AxisConstraints constraints;
  // Row 1 is "y" on both sides and would be the natural match; forbidding the pair makes each
  // side's row come out alone.
  constraints.Forbidden = [](int i, int j) { return i == 1 && j == 1; };
  constraints.AntiPinnedA = std::make_shared<const std::set<int>>(std::set<int>{1});
  constraints.AntiPinnedB = std::make_shared<const std::set<int>>(std::set<int>{1});
  EXPECT_EQ(MatchRows(a, b, &constraints), P({{0, 0}, {1, -1}, {-1, 1}, {2, 2}}));
}

TEST(AxisMatcher, FullTableOutOfMemoryFallsBackWithANotice) {
  std::vector<std::vector<std::string>> rows;
  // The first cell repeats every seven rows and the second is unique, so rows resemble others
  // while each has one exact partner.
  for (int r = 0; r < 40; ++r) rows.push_back({"v" + std::to_string(r % 7), "w" + std::to_string(r)});
  const SheetGrid a(SheetBuilder::FromRows(rows)), b(SheetBuilder::FromRows(rows));
  ProductLineCostModel model(ComparisonOptions{}, true);
  // With banding off the matcher has to use the full table, the step that is to run short of
  // memory below. This first run has memory enough and supplies the expected pairing.
  const AxisMatcher::MatchRequest unbanded{.Which = Axis::Row,
                                           .GridA = a,
                                           .GridB = b,
                                           .ConsiderGaps = true,
                                           .CostModel = model,
                                           .MemoryMode = MemoryMode::Fast,
                                           .DisableBanding = true,
                                           .BandBudgetBytes = 0,
                                           .EmptyRunThreshold = 256};
  const Pairing expected = AxisMatcher::Match(unbanded);

  // Empties the pool first, so that the table cannot be served from arrays left by the run above.
  // The 64 MiB figure then stays in force until the end of the test.
  Ruvex::Core::Common::ArrayPool::Trim();
  Ruvex::Core::Common::MemoryGuard::AvailableOverride scarce(64u << 20);
  std::vector<LowMemoryReason> notices;
  AxisMatcher::MatchRequest told = unbanded;
  told.OnFallback = [&](LowMemoryReason reason, std::exception_ptr cause) {
    notices.push_back(reason);
    EXPECT_TRUE(cause);
  };
  const Pairing pairs = AxisMatcher::Match(told);
  EXPECT_EQ(pairs, expected);
  // Compares the whole list, so a second notice for the same match would fail as well.
  EXPECT_EQ(notices, std::vector<LowMemoryReason>{LowMemoryReason::OutOfMemory});

  // The size limit is told apart from running out of memory.
  AxisMatcher::SolveSettings settings;
  settings.OnFallback = [&](LowMemoryReason reason, std::exception_ptr) { notices.push_back(reason); };
  const auto problem = model.Build(Axis::Row, a, b, nullptr);
  const auto matcher = AxisMatcher::CreateMatcher(problem, settings, nullptr, nullptr);
  // Calls the observer by hand with the size-limit exception, which spares the test from building
  // a table of 40'000 by 60'000. The reason reported depends on the exception's type.
  matcher->FallbackObserver(
      std::make_exception_ptr(Ruvex::Core::Matching::TableCapacityExceededException(40'000, 60'000)));
  EXPECT_EQ(notices.back(), LowMemoryReason::TableLimit);
  // In memory-saving mode nothing is told: the linear-memory matcher simply answers.
  settings.MemoryMode = MemoryMode::SaveMemory;
  // An unset observer means that a fallback has nobody to notify, even though OnFallback is still
  // set in the settings.
  EXPECT_FALSE(AxisMatcher::CreateMatcher(problem, settings, nullptr, nullptr)->FallbackObserver);
}
