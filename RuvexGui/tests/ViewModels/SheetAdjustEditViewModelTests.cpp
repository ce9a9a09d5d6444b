// The alignment editor's state: weight cycling, factors in and out, pins and
// loners with every refusal the pin check gives, badge numbers, Reset, and
// the record handed to the comparison.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "RuvexGui/ViewModels/SheetAdjustEditViewModel.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Support/TestSheets.h"

namespace Ruvex::Gui {
namespace {

using Core::Common::Side;
using Core::Comparison::AntiPin;
using Core::Comparison::AntiPinList;
using Core::Comparison::Axis;
using Core::Comparison::PinMap;
using Core::Comparison::SheetPairAdjustments;
using Core::Comparison::WeightFactorMap;
using Testing::AddressSheet;

using Anti = std::vector<AntiPin>;

// Opens an editor on two sheets of equal size, by default ten rows and six columns, so the valid
// indexes are 0 to 9 and 0 to 5. The tests of out-of-range pins rely on these sizes.
SheetAdjustEditViewModel Editor(const SheetPairAdjustments& initial = {}, bool rowGaps = true, bool columnGaps = true,
                                int rows = 10, int columns = 6) {
  return SheetAdjustEditViewModel(AddressSheet("A", rows, columns), AddressSheet("B", rows, columns), initial, rowGaps,
                                  columnGaps);
}

// Counts AdjustmentsChanged and the "HasAdjustments" notifications, and checks
// that the property notification comes first.
struct ChangeCounter {
  // Both subscriptions capture this, so the counter must not be copied or moved. It counts only
  // from its construction, which is why tests create it after their preparing edits.
  explicit ChangeCounter(SheetAdjustEditViewModel& vm) {
    vm.SubscribeChanged([this](std::string_view name) {
      if (name == "HasAdjustments") ++properties;
    });
    vm.SubscribeAdjustmentsChanged([this] {
      ++changes;
      // The property count has already gone up when this runs, so equal numbers mean exactly one
      // "HasAdjustments" notification before each change.
      EXPECT_EQ(properties, changes);
    });
  }
  int properties = 0;
  int changes = 0;
};

TEST(SheetAdjustEditViewModel, CycleGoesHighLowNormalAndAnnouncesEachStep) {
  auto vm = Editor();
  ChangeCounter counter(vm);
  // This is a reference to the editor's own map, so the steps below show up in it without another
  // call.
  auto& rowsA = vm.Weights(Axis::Row, Side::A);
  // Row 3 goes from normal to factor 5.0, then to 0.2, then back to normal.
  vm.Cycle(rowsA, 3);
  EXPECT_EQ(vm.WeightOf(Axis::Row, Side::A, 3), WeightLevel::Emphasized);
  EXPECT_EQ(*vm.BuildAdjustments().Weights.RowFactorsA, (std::map<int, double>{{3, 5.0}}));
  vm.Cycle(rowsA, 3);
  EXPECT_EQ(vm.WeightOf(Axis::Row, Side::A, 3), WeightLevel::Deemphasized);
  EXPECT_EQ(*vm.BuildAdjustments().Weights.RowFactorsA, (std::map<int, double>{{3, 0.2}}));
  vm.Cycle(rowsA, 3);
  EXPECT_EQ(vm.WeightOf(Axis::Row, Side::A, 3), WeightLevel::Normal);
  // Normal is stored as no entry at all, not as 1.0; otherwise the built record would not count as
  // empty.
  EXPECT_TRUE(rowsA.empty());
  EXPECT_TRUE(vm.BuildAdjustments().IsEmpty());
  EXPECT_EQ(counter.changes, 3);
  // Only the map cycled is touched.
  vm.Cycle(vm.Weights(Axis::Column, Side::B), 0);
  EXPECT_EQ(*vm.BuildAdjustments().Weights.ColumnFactorsB, (std::map<int, double>{{0, 5.0}}));
  EXPECT_TRUE(vm.BuildAdjustments().Weights.ColumnFactorsA.empty());
  EXPECT_THROW(vm.Cycle(rowsA, -1), Core::Common::ArgumentOutOfRangeException);
}

TEST(SheetAdjustEditViewModel, FactorsLoadAsLevelsAndComeBackAsTheTwoFactors) {
  SheetPairAdjustments initial;
  // Loading keeps only the direction of a factor: above 1 is emphasized, below 1 is deemphasized,
  // and exactly 1 is normal.
  initial.Weights.RowFactorsA = WeightFactorMap({{0, 1.0}, {1, 3.0}, {2, 0.5}});
  initial.Weights.ColumnFactorsB = WeightFactorMap({{4, 0.0}, {5, 5.0}});
  auto vm = Editor(initial);
  EXPECT_EQ(vm.WeightOf(Axis::Row, Side::A, 0), WeightLevel::Normal);
  EXPECT_EQ(vm.WeightOf(Axis::Row, Side::A, 1), WeightLevel::Emphasized);
  EXPECT_EQ(vm.WeightOf(Axis::Row, Side::A, 2), WeightLevel::Deemphasized);
  const auto built = vm.BuildAdjustments();
  // The loaded values are not kept. 3.0 comes back as 5.0 and 0.5 as 0.2, while row 0 with factor
  // 1.0 drops out of the map.
  EXPECT_EQ(*built.Weights.RowFactorsA, (std::map<int, double>{{1, 5.0}, {2, 0.2}}));
  // A factor of 0.0 is simply below 1, so it comes back as 0.2.
  EXPECT_EQ(*built.Weights.ColumnFactorsB, (std::map<int, double>{{4, 0.2}, {5, 5.0}}));
  EXPECT_TRUE(built.Weights.RowFactorsB.empty());
}

TEST(SheetAdjustEditViewModel, OkWithoutEditsGivesBackWhatWasLoadedLonersFirst) {
  SheetPairAdjustments initial;
  initial.Pins.RowPins = PinMap({{1, 1}, {4, 5}});
  initial.Pins.ColumnPins = PinMap({{0, 2}});
  // The list mixes whole-line entries with a pairwise one, in no order, so that the order of the
  // result is the editor's doing.
  initial.Pins.RowAntiPins =
      AntiPinList(Anti{AntiPin(2, 3), AntiPin::WholeB(7), AntiPin::WholeA(8), AntiPin::WholeA(0)});
  auto vm = Editor(initial);
  EXPECT_TRUE(vm.IsLoner(Axis::Row, Side::A, 8));
  EXPECT_TRUE(vm.IsLoner(Axis::Row, Side::B, 7));
  const auto built = vm.BuildAdjustments();
  EXPECT_EQ(*built.Pins.RowPins, *initial.Pins.RowPins);
  EXPECT_EQ(*built.Pins.ColumnPins, *initial.Pins.ColumnPins);
  // Loners of A come first in rising order, 0 then 8, then the loner of B, and last the pairwise
  // anti-pin, which is carried through unchanged.
  EXPECT_EQ(*built.Pins.RowAntiPins, (Anti{AntiPin::WholeA(0), AntiPin::WholeA(8), AntiPin::WholeB(7), AntiPin(2, 3)}));
  // The record shares no collection with the one it was loaded from.
  EXPECT_FALSE(built.Pins.RowPins.IsSameAs(initial.Pins.RowPins));
}

TEST(SheetAdjustEditViewModel, CrossingPinsAreRefusedWithTheCrossingText) {
  Testing::ScopedLanguage english("en");
  auto vm = Editor();
  ASSERT_EQ(vm.TryAddRowPin(2, 7), std::nullopt);
  ChangeCounter counter(vm);
  // With 2 pinned to 7, the pin 5 to 3 crosses because A goes up while B goes down. The pin 5 to 7
  // uses the same B line again and is refused with the same text. The texts count from 1, so index
  // 5 reads "row 6"; the check stops before the B row, which differs between the cases.
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{5, 3}, {5, 7}}) {
    SCOPED_TRACE(a * 10 + b);
    const auto refused = vm.TryAddRowPin(a, b);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->rfind("The row pins cross: (row 3(A) ↔ row 8(B)) and (row 6(A) ↔ row ", 0), 0u) << *refused;
  }
  EXPECT_EQ(vm.RowPins(), (SheetAdjustEditViewModel::PinList{{2, 7}}));
  EXPECT_EQ(counter.changes, 0);
  // Re-pinning the same A line replaces its pin.
  EXPECT_EQ(vm.TryAddRowPin(2, 4), std::nullopt);
  EXPECT_EQ(vm.RowPins(), (SheetAdjustEditViewModel::PinList{{2, 4}}));
}

TEST(SheetAdjustEditViewModel, GapsOffRefusesPinsAndNewLonersOnlyOnThatAxis) {
  Testing::ScopedLanguage english("en");
  SheetPairAdjustments initial;
  // The pin and the loner are loaded although row gaps are off. They can be taken away, but no new
  // ones can be added.
  initial.Pins.RowPins = PinMap({{1, 1}});
  initial.Pins.RowAntiPins = AntiPinList(Anti{AntiPin::WholeA(4)});
  auto vm = Editor(initial, /*rowGaps=*/false, /*columnGaps=*/true);
  const std::string gapText =
      "Pins and \"Never match this\" cannot be used for rows because inserted or deleted rows are not considered.";
  EXPECT_EQ(vm.TryAddRowPin(3, 3), gapText);
  EXPECT_EQ(vm.TryToggleRowLoner(Side::B, 2), gapText);
  EXPECT_EQ(vm.TryToggleRowLoner(Side::A, 4), std::nullopt);  // taking a loner back still works
  EXPECT_FALSE(vm.IsLoner(Axis::Row, Side::A, 4));
  // The index is that of the A line, here the pin from 1 to 1.
  vm.RemovePin(Axis::Row, 1);
  EXPECT_TRUE(vm.RowPins().empty());
  EXPECT_EQ(vm.TryAddColumnPin(0, 0), std::nullopt);
}

TEST(SheetAdjustEditViewModel, LonerOnAPinnedLineConflicts) {
  Testing::ScopedLanguage english("en");
  auto vm = Editor();
  ASSERT_EQ(vm.TryAddColumnPin(1, 2), std::nullopt);
  // Column 2 of B is the far end of the pin, and a line cannot be both pinned and never matched.
  // Indexes 1 and 2 appear as the letters B and C in the text.
  const auto refused = vm.TryToggleColumnLoner(Side::B, 2);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->rfind("The column pin column B(A) ↔ column C(B) conflicts", 0), 0u) << *refused;
  EXPECT_TRUE(vm.Loners(Axis::Column, Side::B).empty());
  EXPECT_EQ(vm.TryToggleColumnLoner(Side::B, 3), std::nullopt);
  // And the other way round: a pin onto a loner.
  EXPECT_TRUE(vm.TryAddColumnPin(2, 3).has_value());
}

TEST(SheetAdjustEditViewModel, APinOutsideTheSheetsBlocksEveryEditOfItsAxisUntilReset) {
  Testing::ScopedLanguage english("en");
  SheetPairAdjustments initial;
  // Rows 40 and 41 lie beyond the ten rows of the sheets, yet loading keeps the pin as it is.
  initial.Pins.RowPins = PinMap({{40, 41}});
  initial.Pins.RowAntiPins = AntiPinList(Anti{AntiPin(0, 1)});
  auto vm = Editor(initial);
  EXPECT_EQ(vm.RowPins(), (SheetAdjustEditViewModel::PinList{{40, 41}}));
  // An edit is checked together with all pins already on its axis, so even rows 0 and 2, which
  // have nothing to do with the stray pin, are refused.
  for (const auto& refused : {vm.TryAddRowPin(0, 0), vm.TryToggleRowLoner(Side::A, 2)}) {
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->rfind("The row pin row 41(A) ↔ row 42(B) is outside the used range", 0), 0u) << *refused;
  }
  // Columns are checked on their own, so the stray row pin does not matter here.
  EXPECT_EQ(vm.TryAddColumnPin(0, 0), std::nullopt);
  EXPECT_EQ(*vm.BuildAdjustments().Pins.RowPins, (std::map<int, int>{{40, 41}}));

  ChangeCounter counter(vm);
  vm.Reset();
  // Reset clears a row pin, a column pin and an anti-pin, but announces a single change.
  EXPECT_EQ(counter.changes, 1);
  EXPECT_TRUE(vm.BuildAdjustments().IsEmpty());  // the kept pairwise anti-pin is gone too
  EXPECT_FALSE(vm.HasAdjustments());
  EXPECT_EQ(vm.TryAddRowPin(0, 0), std::nullopt);
}

TEST(SheetAdjustEditViewModel, BadgesNumberPinsInAOrderOnBothSides) {
  auto vm = Editor();
  ASSERT_EQ(vm.TryAddRowPin(4, 6), std::nullopt);
  EXPECT_EQ(vm.RowPinOrdinal(Side::A, 4), 1);
  // Numbers start at 1 and follow the A index, not the order of adding: the pin at A 1 goes ahead
  // of the one at A 4, which moves from 1 to 2.
  ASSERT_EQ(vm.TryAddRowPin(1, 3), std::nullopt);
  EXPECT_EQ(vm.RowPinOrdinal(Side::A, 4), 2);
  EXPECT_EQ(vm.RowPinOrdinal(Side::B, 6), 2);
  EXPECT_EQ(vm.RowPinOrdinal(Side::A, 1), 1);
  EXPECT_EQ(vm.RowPinOrdinal(Side::B, 3), 1);
  // Each side is looked up by its own index: row 1 is pinned in A, but B's end of that pin is row
  // 3.
  EXPECT_EQ(vm.RowPinOrdinal(Side::B, 1), std::nullopt);
  EXPECT_EQ(vm.ColumnPinOrdinal(Side::A, 4), std::nullopt);
  ChangeCounter counter(vm);
  vm.RemovePin(Axis::Row, 7);  // no pin there: nothing announced
  EXPECT_EQ(counter.changes, 0);
  // Removing the first pin closes the gap, so the remaining pin is number 1 again.
  vm.RemovePin(Axis::Row, 1);
  EXPECT_EQ(counter.changes, 1);
  EXPECT_EQ(vm.RowPinOrdinal(Side::B, 6), 1);
}

TEST(SheetAdjustEditViewModel, NullSheetsAreArgumentErrors) {
  // Each sheet is checked by itself, so one valid sheet does not hide the other being null.
  EXPECT_THROW(SheetAdjustEditViewModel(nullptr, AddressSheet("B", 1, 1), {}, true, true),
               Core::Common::ArgumentNullException);
  EXPECT_THROW(SheetAdjustEditViewModel(AddressSheet("A", 1, 1), nullptr, {}, true, true),
               Core::Common::ArgumentNullException);
}

}  // namespace
}  // namespace Ruvex::Gui
