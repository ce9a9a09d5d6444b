/*
 * Exercises the pins and anti-pins that steer line matching: turning options into alignment
 * constraints, dropping those of a fixed axis, validating the rest against the sheets, and
 * checking an edit before it is made. Indexes are zero-based while messages count from one, so
 * expected texts read one higher than the numbers passed in. Validation reports a fault by
 * throwing a user-side exception, which a helper turns into its text; the editing checks return an
 * optional message instead and leave the pins they are given unchanged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Comparison/Alignment/AxisConstraints.h"
#include "Ruvex.Core/Comparison/Pins/PinEditing.h"
#include "Ruvex.Core/Comparison/Pins/PinFilter.h"
#include "Ruvex.Core/Comparison/Pins/PinValidator.h"
#include "Ruvex.Localization/Loc.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Common::ArgumentOutOfRangeException;
using Ruvex::Core::Common::UserSideException;
using Ruvex::Core::Model::Cell;
using Ruvex::Core::Model::Sheet;
using Ruvex::Localization::Loc;

namespace {
// A sheet whose cells end at (lastRow, lastColumn); no cells when either is negative.
Sheet SheetEndingAt(int lastRow, int lastColumn) {
  std::vector<Cell> cells;
  if (lastRow >= 0 && lastColumn >= 0) cells.emplace_back(lastRow, lastColumn, "x");
  return Sheet("S", std::move(cells), nullptr);
}

// Gives the validator's message, or an empty string when validation passes, so one comparison
// covers both outcomes. Only UserSideException is caught: another exception type escapes and fails
// the calling test.
std::string Failure(const ComparisonOptions& options, const Sheet& a, const Sheet& b) {
  try {
    PinValidator::Validate(options, a, b);
  } catch (const UserSideException& e) {
    return e.what();
  }
  return "";
}

// Sets the row axis alone and leaves the other options at their defaults. The map allows one B
// line per A line, but two A lines may still name the same B line, as one case below does.
ComparisonOptions RowPins(std::map<int, int> pins, std::vector<AntiPin> antiPins = {}) {
  ComparisonOptions o;
  o.RowPins = PinMap(std::move(pins));
  o.RowAntiPins = AntiPinList(std::move(antiPins));
  return o;
}

// Runs a check with the interface language set to English.
class EnglishTexts : public ::testing::Test {
 protected:
  // The language is held behind static calls and would outlast this test, so it is saved before
  // the switch for TearDown to put back.
  void SetUp() override {
    previous_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(previous_); }
  std::string previous_;
};
}  // namespace

TEST(AxisConstraints, FromOptionsAndTheForbiddenPredicate) {
  ComparisonOptions o;
  EXPECT_FALSE(AxisConstraints::FromOptions(o, Axis::Row));
  o.ColumnPins = PinMap{{4, 3}, {1, 2}};
  o.ColumnAntiPins = AntiPinList{AntiPin(3, 4), AntiPin::WholeA(3), AntiPin::WholeB(9)};
  EXPECT_FALSE(AxisConstraints::FromOptions(o, Axis::Row));
  const auto c = AxisConstraints::FromOptions(o, Axis::Column);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Pins, (std::vector<std::pair<int, int>>{{1, 2}, {4, 3}}));
  EXPECT_EQ(*c->AntiPinnedA, std::set<int>{3});
  EXPECT_EQ(*c->AntiPinnedB, (std::set<int>{4, 9}));
  for (int b : {0, 4, 100}) EXPECT_TRUE(c->Forbidden(3, b));
  EXPECT_TRUE(c->Forbidden(0, 9));
  EXPECT_FALSE(c->Forbidden(2, 4));

  ComparisonOptions pinsOnly;
  pinsOnly.RowPins = PinMap{{0, 0}};
  const auto p = AxisConstraints::FromOptions(pinsOnly, Axis::Row);
  ASSERT_TRUE(p);
  // With pins but no anti-pins the predicate stays empty and the set pointer null, so a caller has
  // to test them before use.
  EXPECT_FALSE(p->Forbidden);
  EXPECT_EQ(p->AntiPinnedA, nullptr);
  EXPECT_FALSE(AxisConstraints::BuildForbidden(AntiPinList{}));
}

TEST(PinFilter, DropsPinsOfFixedAxesOnly) {
  ComparisonOptions o = RowPins({{1, 1}}, {AntiPin::WholeA(2)});
  o.ColumnPins = PinMap{{0, 0}};
  EXPECT_EQ(PinFilter::DropOnFixedAxes(o), o);
  // Turning row gaps off fixes the row axis: row pins and row anti-pins both go, while the column
  // pins stay.
  o.ConsiderRowGaps = false;
  const ComparisonOptions dropped = PinFilter::DropOnFixedAxes(o);
  EXPECT_EQ(dropped.RowPins, PinMap::Empty());
  EXPECT_EQ(dropped.RowAntiPins, AntiPinList::Empty());
  EXPECT_EQ(dropped.ColumnPins, o.ColumnPins);
  EXPECT_FALSE(PinFilter::HasRowPins(dropped));
  EXPECT_TRUE(PinFilter::HasColumnPins(dropped));
  // Pins of a fixed axis are not validated either.
  EXPECT_EQ(Failure(RowPins({{50, 50}}), SheetEndingAt(3, 3), SheetEndingAt(3, 3)).empty(), false);
  ComparisonOptions fixed = RowPins({{50, 50}});
  fixed.ConsiderRowGaps = false;
  EXPECT_EQ(Failure(fixed, SheetEndingAt(3, 3), SheetEndingAt(3, 3)), "");
}

TEST(PinValidator, FixedTextsOfEachFault) {
  const Sheet ten = SheetEndingAt(9, 9);
  struct Case {
    ComparisonOptions options;
    std::string message;
  } cases[] = {
      {RowPins({{2, 5}, {4, 3}}),
       "行ピンが交差しています：(行3(A) ↔ 行6(B)) と (行5(A) ↔ 行4(B))。ピンは A/B "
       "とも昇順（交差なし）で指定してください。"
       "行の入れ替わりは移動検出に任せるか、指定を見直してください。"},
      {RowPins({{1, 4}, {2, 4}}),
       "行ピンが交差しています：(行2(A) ↔ 行5(B)) と (行3(A) ↔ 行5(B))。ピンは A/B "
       "とも昇順（交差なし）で指定してください。"
       "行の入れ替わりは移動検出に任せるか、指定を見直してください。"},
      {RowPins({{3, 4}}, {AntiPin::WholeA(3)}),
       "行ピン 行4(A) ↔ 行5(B) がアンチピンと矛盾しています。同じ対（または同じ行/列の全面禁止）を固定と禁止の両方に"
       "指定することはできません。"},
      {RowPins({{3, 4}}, {AntiPin::WholeB(4)}), "行ピン 行4(A) ↔ 行5(B) がアンチピンと矛盾しています。"},
      {RowPins({{3, 4}}, {AntiPin(3, 4)}), "行ピン 行4(A) ↔ 行5(B) がアンチピンと矛盾しています。"},
      {RowPins({{3, 4}}, {AntiPin(3, 5)}), ""},
      {RowPins({{3, 4}}, {AntiPin::WholeA(4)}), ""},
      {RowPins({{5, 5}}, {AntiPin(7, 99)}), "行アンチピンの A 側 行8 が使用範囲外です（A は 行1〜行6）。"},
      {RowPins({}, {AntiPin::WholeB(6)}), "行アンチピンの B 側 行7 が使用範囲外です（B は 行1〜行6）。"},
      // Range is checked before crossing.
      {RowPins({{4, 3}, {6, 1}}), "行ピン 行7(A) ↔ 行2(B) が使用範囲外です（A は 行1〜行6、B は 行1〜行6）。"},
  };
  const Sheet six = SheetEndingAt(5, 5);
  // The first seven cases use sheets of ten rows and compare only the start of the message, as
  // some expected texts are cut short. An empty expected text would match any start, hence the
  // separate check that both are empty or neither is.
  for (std::size_t i = 0; i < 7; ++i) {
    const std::string message = Failure(cases[i].options, ten, ten);
    EXPECT_EQ(message.substr(0, cases[i].message.size()), cases[i].message) << i;
    EXPECT_EQ(message.empty(), cases[i].message.empty()) << i;
  }
  // The remaining cases need the smaller extents, six rows a side, and compare the full text.
  // Anti-pin (7, 99) is out of range on both sides, and the message names the A side.
  for (std::size_t i = 7; i < std::size(cases); ++i)
    EXPECT_EQ(Failure(cases[i].options, six, six), cases[i].message) << i;
}

TEST(PinValidator, ColumnRangesAndNegativeIndexes) {
  ComparisonOptions o;
  // Column 30 is the 31st, 26 + 5, which is written AE; A ends at index 9, column J.
  o.ColumnPins = PinMap{{30, 1}};
  EXPECT_EQ(Failure(o, SheetEndingAt(0, 9), SheetEndingAt(0, 2)),
            "列ピン AE列(A) ↔ B列(B) が使用範囲外です（A は A列〜J列、B は A列〜C列）。");
  // A sheet with no cells still reports a range of one column, A to A, rather than an empty one.
  EXPECT_EQ(Failure(o, SheetEndingAt(-1, -1), SheetEndingAt(0, 2)),
            "列ピン AE列(A) ↔ B列(B) が使用範囲外です（A は A列〜A列、B は A列〜C列）。");
  // A negative index is out of range for the user, never an error inside the aligner.
  o.ColumnPins = PinMap{{-1, 1}};
  // A negative column has no letters, so its label falls back to the index plus one: -1 shows as
  // 0.
  EXPECT_EQ(Failure(o, SheetEndingAt(0, 9), SheetEndingAt(0, 2)),
            "列ピン 0列(A) ↔ B列(B) が使用範囲外です（A は A列〜J列、B は A列〜C列）。");
  EXPECT_EQ(Failure(RowPins({{2, -3}}), SheetEndingAt(5, 0), SheetEndingAt(5, 0)),
            "行ピン 行3(A) ↔ 行-2(B) が使用範囲外です（A は 行1〜行6、B は 行1〜行6）。");
  // Extents count cells only, not uncached formula positions.
  auto withUncached = SheetEndingAt(0, 0);
  withUncached.SetUncachedFormulaCells({{9, 9}});
  EXPECT_EQ(PinValidator::Extents(withUncached), (std::pair<int, int>{1, 1}));
}

TEST(PinEditing, ChecksTheEditedCopy) {
  const PinMap pins{{2, 5}, {6, 8}};
  const AntiPinList none;
  // Moving the pin on A line 6 to a non-crossing target replaces it.
  EXPECT_EQ(PinEditing::CheckAddPin(Axis::Row, pins, none, 6, 9, 10, 10), std::nullopt);
  EXPECT_TRUE(PinEditing::CheckAddPin(Axis::Row, pins, none, 6, 1, 10, 10).has_value());
  EXPECT_EQ(pins->at(6), 8);
  EXPECT_TRUE(PinEditing::CheckAddAntiPin(Axis::Row, pins, none, AntiPin::WholeA(2), 10, 10).has_value());
  EXPECT_EQ(PinEditing::CheckAddAntiPin(Axis::Row, pins, none, AntiPin::WholeA(3), 10, 10), std::nullopt);
  EXPECT_TRUE(none.empty());
  EXPECT_THROW(PinEditing::CheckAddPin(Axis::Row, pins, none, -1, 0, 10, 10), ArgumentOutOfRangeException);
  EXPECT_THROW(PinEditing::CheckAddPin(Axis::Row, pins, none, 0, -1, 10, 10), ArgumentOutOfRangeException);
  // A map that already holds a negative pin gets the range message, not an error.
  EXPECT_TRUE(PinEditing::Check(Axis::Column, PinMap{{-2, 0}}, none, 10, 10).has_value());
}

TEST_F(EnglishTexts, EditorMessagesAreLocalised) {
  EXPECT_EQ(PinEditing::Check(Axis::Row, PinMap{{2, 5}, {4, 3}}, AntiPinList{}, 10, 10),
            "The row pins cross: (row 3(A) ↔ row 6(B)) and (row 5(A) ↔ row 4(B)). Pins must be in the same order on "
            "both A and B (no crossing). Leave swapped rows to move detection, or review the pins.");
  EXPECT_EQ(PinValidator::Label(Axis::Column, 27, true), "column AB");
  // A comparison keeps the fixed texts whatever the language.
  EXPECT_TRUE(
      Failure(RowPins({{3, 4}}, {AntiPin(3, 4)}), SheetEndingAt(9, 0), SheetEndingAt(9, 0)).starts_with("行ピン "));
}
