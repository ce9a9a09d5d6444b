/*
 * Checks how the changes of two sides A and B against their origin O are condensed into answers.
 * Lists of change classes fold into one overall result plus a flag for doubt, three names into a
 * rename class, and items new on both sides into pairs. These tests pass literal values straight
 * to static functions. The last test fills a sheet comparison by hand, without running a
 * comparator, and reads its classes, notes, conflict count and cell-free copy.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/ThreeWay/AddedPairing.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClasses.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayResults.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnits.h"
#include "Ruvex.Core/tests/Comparison/ThreeWay/ThreeWayFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using C = ThreeWayClass;

TEST(ThreeWayResults, OverallResultAndWhetherItRestsOnUnverifiedClasses) {
  struct Case {
    std::vector<C> classes;
    ThreeWayResult result;
    bool unverified;
  };
  // Doubt is judged per side: a certain A beside AUnknown settles A's part, so the flag stays
  // false, while A beside BUnknown leaves B's part resting on an unknown. A certain Conflict
  // settles ConflictUnverified in the same way. A value outside the listed classes, here 42,
  // counts as a verified change of both sides.
  const std::vector<Case> cases{
      {{}, ThreeWayResult::NoDiff, false},
      {{C::Same}, ThreeWayResult::Both, false},
      {{C::A, C::BUnknown}, ThreeWayResult::Both, true},
      {{C::AUnknown}, ThreeWayResult::AOnly, true},
      {{C::A, C::AUnknown}, ThreeWayResult::AOnly, false},
      {{C::B, C::B}, ThreeWayResult::BOnly, false},
      {{C::Conflict, C::ConflictUnverified}, ThreeWayResult::Both, false},
      {{C::ConflictUnverified}, ThreeWayResult::Both, true},
      {{static_cast<C>(42)}, ThreeWayResult::Both, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThreeWayResults::Of(c.classes), c.result);
    EXPECT_EQ(ThreeWayResults::IsUnverified(c.classes), c.unverified);
  }
}

TEST(ThreeWayClasses, RenameOfTwoSides) {
  using N = std::optional<std::string>;
  EXPECT_EQ(ThreeWayClasses::RenameOf(N("s"), N("s"), N("s")), std::nullopt);
  EXPECT_EQ(ThreeWayClasses::RenameOf(N("s"), N("t"), N("s")), C::A);
  EXPECT_EQ(ThreeWayClasses::RenameOf(N("s"), N("s"), N("t")), C::B);
  EXPECT_EQ(ThreeWayClasses::RenameOf(N("s"), N("t"), N("t")), C::Same);
  EXPECT_EQ(ThreeWayClasses::RenameOf(N("s"), N("t"), N("T")), C::Conflict);  // letter case counts
  // A missing name gives no class although B's name differs from the origin's, so nullopt stands
  // both for no rename and for no answer.
  EXPECT_EQ(ThreeWayClasses::RenameOf(N("s"), std::nullopt, N("t")), std::nullopt);
}

TEST(AddedPairing, EqualKeysPairInListOrder) {
  const auto self = [](const std::string& s) { return s; };
  using V = std::vector<std::string>;
  auto p = AddedPairing::Pair(V{}, V{"x", "y"}, self, self);
  EXPECT_TRUE(p.Matches.empty());
  EXPECT_EQ(p.OnlyB, (V{"x", "y"}));

  // Each item of A yields one match, in A's order. The first "k" takes B's single "k"; the second
  // finds none left and carries an empty string, so HasB has to be read before the B value.
  p = AddedPairing::Pair(V{"k", "k"}, V{"k"}, self, self);
  EXPECT_EQ(p.Matches, (std::vector<AddedMatch<std::string, std::string>>{{"k", true, "k"}, {"k", false, ""}}));

  p = AddedPairing::Pair(V{"k"}, V{"k", "k"}, self, self);
  EXPECT_EQ(p.Matches.size(), 1u);
  EXPECT_EQ(p.OnlyB, (V{"k"}));

  p = AddedPairing::Pair(V{"Sheet1"}, V{"sheet1"}, self, self);  // no pairing across letter case
  EXPECT_FALSE(p.Matches[0].HasB);
  EXPECT_EQ(p.OnlyB, (V{"sheet1"}));

  // Indexes into file lists, by the name at the index; the key functions run once per item.
  const V a{"x.xlsx", "y.xlsx"}, b{"y.xlsx", "z.xlsx"};
  int calls = 0;
  const auto ip = AddedPairing::Pair(
      std::vector<int>{0, 1}, std::vector<int>{0, 1}, [&](int i) { return ++calls, a[static_cast<std::size_t>(i)]; },
      [&](int j) { return ++calls, b[static_cast<std::size_t>(j)]; });
  // The two zeros differ in meaning: in the first match HasB is false and 0 is just the filler
  // value, in the second it is the real index of "y.xlsx" in b.
  EXPECT_EQ(ip.Matches, (std::vector<AddedMatch<int, int>>{{0, false, 0}, {1, true, 0}}));
  EXPECT_EQ(ip.OnlyB, (std::vector<int>{1}));
  EXPECT_EQ(calls, 4);
}

TEST(ThreeWaySheetComparison, DerivedClassesNotesAndCopiesWithoutCells) {
  using Ruvex::Core::Testing::ThreeWay::SheetOf;
  auto o = SheetOf({{"a", "b"}}, "S");
  auto a = std::make_shared<Ruvex::Core::Model::Sheet>("S", o->Cells(), nullptr);
  a->SetObjectsUnreadable(true);
  const auto oa = ThreeWayUnits::Identity(o);
  // A copy of the identity comparison, so that the flag is set on the OA half and not on the OB
  // half.
  auto uncompared = std::make_shared<SheetComparison>(*ThreeWayUnits::Identity(o));
  uncompared->ChartsUncompared = true;

  ThreeWaySheetComparison s;
  s.O = o;
  s.A = a;
  s.B = o;
  s.OA = uncompared;
  s.OB = oa;
  const ThreeWayLineSide added{LineState::Added, LinePlace::Line(0)};
  s.Rows = SharedList<ThreeWayLineChange>(
      {{LineChangeKind::Added, C::ConflictUnverified, {LineState::Absent, LinePlace::Gap(-1)}, added, added}});
  EXPECT_EQ(s.Rows->front().Count(), 2);
  // AUnknown stems from the uncompared charts of the OA half, as it is gone once charts are left
  // out. A's unreadable shapes add no class by themselves here, because the Objects list is empty.
  EXPECT_EQ(s.Classes(), (std::vector<C>{C::ConflictUnverified, C::AUnknown}));
  EXPECT_EQ(s.ClassesExceptCharts(), (std::vector<C>{C::ConflictUnverified}));
  // The row change counts 2 above, yet it is one conflict.
  EXPECT_EQ(s.ConflictCount(), 1);
  auto notes = s.UnreadNotes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].Part, UnreadPart::Objects);
  EXPECT_EQ(*notes[0].Sides, std::vector<char>{'A'});
  EXPECT_EQ(notes[1].Part, UnreadPart::ChartComparison);
  EXPECT_TRUE(notes[1].Sides->empty());
  s.DeletedIn = Ruvex::Core::Common::Side::A;  // the missing side's unread flag is not named
  EXPECT_EQ(s.UnreadNotes().size(), 1u);

  const auto copy = s.WithoutCells();
  EXPECT_TRUE(copy->O->Cells().empty());
  EXPECT_TRUE(copy->OA->Sheets.A->Cells().empty());
  // The lists compare by identity, so equality here means that the copy shares them with its
  // source and duplicates no change.
  EXPECT_TRUE(copy->Rows == s.Rows && copy->Cells == s.Cells && copy->Objects == s.Objects);
  EXPECT_FALSE(*copy == s);
  EXPECT_TRUE(ThreeWaySheetComparison(s) == s);
}
