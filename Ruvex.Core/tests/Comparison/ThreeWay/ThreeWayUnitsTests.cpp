/*
 * Checks how changes made in two books A and B, both measured against an origin O, are classified
 * for whole sheets and code modules. Small sheets or modules are built in memory, O is compared
 * with A and with B separately, and the two halves go to ThreeWayUnits or ThreeWayCodeUnits, whose
 * units are then inspected. A name left out means that book lacks the unit, so additions,
 * deletions and renames follow from which names are set and whether they agree. Where a book is
 * missing or a module list is unread, the expected classes turn to unknown or unverified.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Books/CodeComparator.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayCodeUnits.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnits.h"
#include "Ruvex.Core/tests/Comparison/ThreeWay/ThreeWayFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Common::Side;
using Ruvex::Core::Model::Cell;
using Ruvex::Core::Model::Sheet;
using Ruvex::Core::Model::SheetObject;
using Ruvex::Core::Model::VbaModule;
using Ruvex::Core::Model::VbaModuleKind;
using Ruvex::Core::Testing::ThreeWay::Grid;
using Ruvex::Core::Testing::ThreeWay::Module;
using Ruvex::Core::Testing::ThreeWay::SheetOf;
using C = ThreeWayClass;

namespace {

// Origin cells, three rows by two columns. The test changes a copy, never this grid, so a changed
// sheet differs from the origin only where the test says so.
const Grid kRows{{"a", "b"}, {"c", "d"}, {"e", "f"}};

// One half of the three-way comparison under default options. The origin must come first, because
// the composed unit reads each half as a change from O to a side.
SheetComparison::Ptr Half(const SheetPtr& o, const SheetPtr& x) {
  return SheetComparator::Compare(o, x, ComparisonOptions{});
}

}  // namespace

TEST(ThreeWayUnits, ComposeByTheNamesOfTheUnit) {
  const auto o = SheetOf(kRows, "S");
  Grid changed = kRows;
  // Turns "d" into "x" and nothing else, so the half from O to B holds one changed cell; the size
  // check of 1 below depends on that.
  changed[1][1] = "x";
  const auto a = SheetOf(kRows, "S"), b = SheetOf(changed, "S");
  const auto oa = Half(o, a), ob = Half(o, b);

  // Equal names and two halves without differences must leave the unit empty: no presence, no
  // classes, and NoDiff as the result.
  auto unit = ThreeWayUnits::Compose({.NameO = "S",
                                      .NameA = "S",
                                      .NameB = "S",
                                      .OA = Half(o, SheetOf(kRows, "S")),
                                      .OB = Half(o, SheetOf(kRows, "S"))});
  EXPECT_FALSE(unit.Presence.has_value());
  EXPECT_TRUE(unit.Classes().empty());
  EXPECT_EQ(unit.Result(), ThreeWayResult::NoDiff);

  // Only A's name departs from the origin's, so the rename is A's. The half oa can serve for both
  // sides because neither changes a cell.
  unit = ThreeWayUnits::Compose({.NameO = "S", .NameA = "T", .NameB = "S", .OA = oa, .OB = oa});
  EXPECT_FALSE(unit.Presence.has_value());
  EXPECT_EQ(unit.Rename(), C::A);
  // The names still differ, yet once they are marked as chosen the unit no longer reports a
  // rename.
  unit.NamesChosen = true;
  EXPECT_EQ(unit.Rename(), std::nullopt);

  // Deleted in A, a cell changed in B's copy: A's presence, the cell conflicts with the deletion.
  unit = ThreeWayUnits::Compose({.NameO = "S", .NameB = "S", .OB = ob});
  EXPECT_EQ(unit.Presence, C::A);
  ASSERT_TRUE(unit.Contents);
  EXPECT_EQ(unit.Contents->DeletedIn, Side::A);
  ASSERT_EQ(unit.Contents->Cells.size(), 1u);
  EXPECT_EQ(unit.Contents->Cells->front().Class, C::Conflict);
  EXPECT_EQ(unit.Contents->Cells->front().A.State, CellState::ContainerDeleted);
  // The presence class comes first and the cell's class after it; comparing vectors makes this
  // order part of the expectation.
  EXPECT_EQ(unit.Classes(), (std::vector<C>{C::A, C::Conflict}));
  // Deleted in A and renamed in B: Conflict; deleted in both: Same.
  EXPECT_EQ(ThreeWayUnits::Compose({.NameO = "S", .NameB = "T", .OB = ob}).Presence, C::Conflict);
  EXPECT_EQ(ThreeWayUnits::Compose({.NameO = "S"}).Presence, C::Same);
  // Without an origin name the unit is an addition, here by A alone and in the next check by B
  // alone.
  EXPECT_EQ(ThreeWayUnits::Compose({.NameA = "N"}).Presence, C::A);
  EXPECT_EQ(ThreeWayUnits::Compose({.NameB = "N"}).Presence, C::B);
  // With the unit added on both sides the names cannot decide between Same and Conflict, so the
  // callback supplies the class.
  EXPECT_EQ(ThreeWayUnits::Compose({.NameA = "N", .NameB = "N", .Same = [] { return C::Same; }}).Presence, C::Same);
  // Leaving that callback out must throw. Both the parameter name and the message text are pinned,
  // so rewording either one fails here, and FAIL() is reached only when nothing was thrown.
  try {
    ThreeWayUnits::Compose({.NameA = "N", .NameB = "N"});
    FAIL();
  } catch (const Ruvex::Core::Common::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "addedBoth");
    EXPECT_EQ(e.Message(), "両方が足した単位には分類が要ります。");
  }

  // Book A missing and unknown: no presence, the change is unverified, the deletion not known.
  unit = ThreeWayUnits::InMissingBook(Side::A, true, "S", "S", ob, false);
  EXPECT_FALSE(unit.Presence.has_value());
  EXPECT_EQ(unit.NameB, "S");
  EXPECT_FALSE(unit.NameA.has_value());
  EXPECT_TRUE(unit.Contents->DeletedSideUnknown);
  EXPECT_EQ(unit.Contents->Cells->front().Class, C::ConflictUnverified);
  // The names passed are the origin's and then the remaining book's. Here A has "N", the origin
  // does not, and B is missing without being unknown: a Conflict.
  EXPECT_EQ(ThreeWayUnits::InMissingBook(Side::B, false, std::nullopt, "N", nullptr, false).Presence, C::Conflict);
  // A dropped "S" while B is unknown, so the outcome stays unverified; with the flag off, the same
  // names in the last check give no presence at all.
  EXPECT_EQ(ThreeWayUnits::InMissingBook(Side::B, true, "S", std::nullopt, nullptr, false).Presence,
            C::ConflictUnverified);
  EXPECT_FALSE(ThreeWayUnits::InMissingBook(Side::B, false, "S", std::nullopt, nullptr, false).Presence);
}

// Sheets without an origin can only be compared with each other, so SameSheet answers Same,
// Conflict or, when values cannot be confirmed, ConflictUnverified.
TEST(ThreeWayUnits, SheetsAddedOnBothSides) {
  const auto sheet = [](std::vector<Cell> cells, std::vector<SheetObject> objects = {}) {
    return std::make_shared<Sheet>("N", std::move(cells),
                                   std::make_shared<const std::vector<SheetObject>>(std::move(objects)));
  };
  // Only the width varies between boxes, which isolates it: 10 against 99 below still counts as
  // Same.
  const auto box = [](std::int64_t width) {
    return SheetObject(Ruvex::Core::Model::SheetObjectKind::Shape, 1, 1, "t", std::string("rect"), width, 9,
                       std::nullopt, std::nullopt);
  };
  EXPECT_EQ(ThreeWayUnits::SameSheet(*sheet({Cell(0, 0, "x")}), *sheet({Cell(0, 0, "x")}), false), C::Same);
  // The texts agree, but one cell carries the extra argument "n" and the other has none, which is
  // enough for a Conflict.
  EXPECT_EQ(ThreeWayUnits::SameSheet(*sheet({Cell(0, 0, "x", std::string("n"))}), *sheet({Cell(0, 0, "x")}), false),
            C::Conflict);
  EXPECT_EQ(ThreeWayUnits::SameSheet(*sheet({Cell(0, 0, "x")}), *sheet({Cell(0, 0, "x"), Cell(1, 0, "y")}), false),
            C::Conflict);
  EXPECT_EQ(ThreeWayUnits::SameSheet(*sheet({}, {box(10)}), *sheet({}, {box(99)}), false), C::Same);
  // A formula without cached value: unverified by value, compared by formula.
  auto a = sheet({Cell(0, 0, "", std::nullopt, std::string("=1+1"))});
  auto b = sheet({Cell(0, 0, "", std::nullopt, std::string("=1+1"))});
  a->SetUncachedFormulaCells({{0, 0}});
  b->SetUncachedFormulaCells({{0, 0}});
  // The last argument switches to comparing formulas: with false the uncached values settle
  // nothing, with true the equal text "=1+1" does.
  EXPECT_EQ(ThreeWayUnits::SameSheet(*a, *b, false), C::ConflictUnverified);
  EXPECT_EQ(ThreeWayUnits::SameSheet(*a, *b, true), C::Same);
}

TEST(ThreeWayUnits, CodeUnitsComposeTheirLines) {
  // Empty lines at the end of a module do not count, but a line holding a space does, as the next
  // check shows.
  EXPECT_TRUE(ThreeWayUnits::Identical(Module("M", {"x", "", ""}), Module("M", {"x"})));
  EXPECT_FALSE(ThreeWayUnits::Identical(Module("M", {"x", " "}), Module("M", {"x"})));

  // M is changed by A only, N is added by both with different code, and P is added by B only,
  // giving one unit for each outcome checked below.
  const std::vector<VbaModule> o{Module("M", {"Sub A()", "x = 1", "End Sub"})};
  const std::vector<VbaModule> a{Module("M", {"Sub A()", "x = 2", "End Sub"}), Module("N", {"one"})};
  const std::vector<VbaModule> b{Module("M", {"Sub A()", "x = 1", "End Sub"}), Module("N", {"two"}),
                                 Module("P", {"p", ""})};
  // This N differs from A's only by an empty last line, so the class of the second unit moves from
  // Conflict to Same.
  const std::vector<VbaModule> b2{Module("M", {"Sub A()", "x = 1", "End Sub"}), Module("N", {"one", ""})};
  const ComparisonOptions options;
  auto units =
      ThreeWayCodeUnits::Units(MacroComparator::Compare(o, a, options), MacroComparator::Compare(o, b, options));
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].Result(), ThreeWayResult::AOnly);
  EXPECT_EQ(units[1].Presence, C::Conflict);  // added on both sides with different code
  EXPECT_EQ(units[2].Presence, C::B);
  units = ThreeWayCodeUnits::Units(MacroComparator::Compare(o, a, options), MacroComparator::Compare(o, b2, options));
  EXPECT_EQ(units[1].Presence, C::Same);

  // The origin's modules unreadable, A and B without modules: one unit, Same, named by no book.
  using Unread = UnreadItems<VbaModule>;
  // An empty list means a book that was read and has no modules, whereas a null pointer in Unread
  // marks the list that could not be read.
  const auto none = std::make_shared<const std::vector<VbaModule>>();
  units = ThreeWayCodeUnits::UnreadUnits<VbaModule>(nullptr, nullptr, Unread{nullptr, none}, Unread{nullptr, none});
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].Unreadable, C::Same);
  EXPECT_EQ(*units[0].UnreadSides, std::vector<char>{'O'});
  EXPECT_FALSE(units[0].NameO || units[0].NameA || units[0].NameB);
  // B's modules unreadable: an unchanged module is B's unknown, a changed one unverified.
  const auto ox = MacroComparator::Compare(o, a, options);
  // A's half is a real comparison; B's half is null and replaced by the origin's modules paired
  // with a null list. The two units are M, changed by A, and N, added by A.
  units = ThreeWayCodeUnits::UnreadUnits<VbaModule>(&ox, nullptr, std::nullopt,
                                                    Unread{std::make_shared<const std::vector<VbaModule>>(o), nullptr});
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].Unreadable, C::ConflictUnverified);
  EXPECT_EQ(*units[0].UnreadSides, std::vector<char>{'B'});
  // Comparing the origin with itself stands in for an A without changes, so the only thing left
  // open is B's side.
  const auto same = MacroComparator::Compare(o, o, options);
  units = ThreeWayCodeUnits::UnreadUnits<VbaModule>(&same, nullptr, std::nullopt,
                                                    Unread{std::make_shared<const std::vector<VbaModule>>(o), nullptr});
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].Unreadable, C::BUnknown);
  EXPECT_EQ(units[0].Classes(), std::vector<C>{C::BUnknown});
}
