/*
 * Feeds ThreeWayNames hand-built two-way differences of defined names, origin against A and origin
 * against B, and checks the three-way changes it composes. Small builders make the names and
 * differences, so a case states only what each side did. In each half the A position holds the
 * origin's name and the B position the side's, which is why OnlyA stands for a deletion and OnlyB
 * for an addition. The later checks leave the plain lists for books whose names could not be read
 * and for a book that is missing.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayNames.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Common::Side;
using Ruvex::Core::Model::DefinedName;
using C = ThreeWayClass;

namespace {

// The parameters run name, target, scope so that the scope can be left out, while DefinedName is
// filled in the order name, scope, target. Swapping the last two in the braces would put the
// target into the scope.
DefinedName Name(std::string name, std::string refersTo, std::optional<std::string> scope = std::nullopt) {
  return DefinedName{std::move(name), std::move(scope), std::move(refersTo)};
}

NameDiff Diff(NameDiffKind kind, std::optional<DefinedName> a, std::optional<DefinedName> b) {
  return NameDiff{kind, std::move(a), std::move(b)};
}

// Hands each scope back as it is, for cases where the sheets have the same names in all three
// books.
const ThreeWayNames::ScopeToO kSameScope = [](const std::optional<std::string>& s) { return s; };

std::vector<ThreeWayNameChange> Names(const std::vector<NameDiff>& a, const std::vector<NameDiff>& b) {
  return ThreeWayNames::Names(a, b, kSameScope, kSameScope);
}

}  // namespace

TEST(ThreeWayNames, OriginNamesAreClassedByBothSides) {
  const DefinedName n = Name("Total", "=Sheet1!$A$1");
  const auto changed = [&](std::string to) { return Diff(NameDiffKind::Changed, n, Name("Total", std::move(to))); };
  const auto deleted = Diff(NameDiffKind::OnlyA, n, std::nullopt);
  // Only the case of the letters differs and the target stays the same, so this is a respelling
  // without a change of content.
  const auto renamed = Diff(NameDiffKind::Renamed, n, Name("TOTAL", n.RefersTo));
  struct Case {
    const char* name;
    std::vector<NameDiff> a, b;
    std::vector<C> classes;  // of the one change
  };
  // The first case leaves the equals sign off B's target and still expects Same, so a leading "="
  // must not count as a difference. Where one side deletes or changes and the other respells, two
  // classes are expected in a fixed order: the class of the content or deletion first, then that
  // of the spelling.
  const std::vector<Case> cases{
      {"changed the same way", {changed("=Sheet1!$B$1")}, {changed("Sheet1!$B$1")}, {C::Same}},
      {"changed differently", {changed("=Sheet1!$B$1")}, {changed("=Sheet1!$C$1")}, {C::Conflict}},
      {"changed by A, respelled by B", {changed("=Sheet1!$B$1")}, {renamed}, {C::A, C::B}},
      {"respelled alike on both", {renamed}, {renamed}, {C::Same}},
      {"deleted by A, respelled by B", {deleted}, {renamed}, {C::Conflict, C::B}},
      {"deleted by both", {deleted}, {deleted}, {C::Same}},
      {"changed by A, deleted by B", {changed("=X")}, {deleted}, {C::Conflict}},
      {"unknown on B", {}, {Diff(NameDiffKind::Unknown, n, Name("Total", ""))}, {C::BUnknown}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto changes = Names(c.a, c.b);
    // Both halves speak of the same origin name, so even a deletion on one side and a respelling
    // on the other must join into one change.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Classes(), c.classes);
    EXPECT_EQ(changes[0].O, n);
  }
}

TEST(ThreeWayNames, NamesAddedOnBothSidesPairByMappedScopeAndName) {
  const auto added = [](DefinedName x) { return Diff(NameDiffKind::OnlyB, std::nullopt, std::move(x)); };
  auto changes = Names({added(Name("New", "=1"))}, {added(Name("New", "=1"))});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].Class, C::Same);
  EXPECT_FALSE(changes[0].O.has_value());
  EXPECT_EQ(changes[0].A.State, ItemState::Added);
  // Added names pair by exact spelling: "New" and "NEW" stay two changes, A's listed before B's,
  // although their targets are equal.
  changes = Names({added(Name("New", "=1"))}, {added(Name("NEW", "=1"))});
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].Class, C::A);
  EXPECT_EQ(changes[1].Class, C::B);
  // Local to sheets of different names that pair with the same origin sheet.
  const ThreeWayNames::ScopeToO aToO = [](const std::optional<std::string>& s) {
    // Only "Data A" is translated. A name without a scope compares unequal to the text and passes
    // through as nullopt, so it stays without a scope.
    return s == "Data A" ? std::optional<std::string>("Data") : s;
  };
  const ThreeWayNames::ScopeToO bToO = [](const std::optional<std::string>& s) {
    return s == "Data B" ? std::optional<std::string>("Data") : s;
  };
  // Both scopes map to "Data", so the two names pair in spite of their different sheets. The
  // targets "=1" and "=2" then differ, which makes the pair a conflict and not two additions.
  changes = ThreeWayNames::Names({added(Name("L", "=1", "Data A"))}, {added(Name("L", "=2", "Data B"))}, aToO, bToO);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].Class, C::Conflict);
}

TEST(ThreeWayNames, UnreadableAndMissingNames) {
  const auto list = [](std::vector<DefinedName> names) {
    return std::make_shared<const std::vector<DefinedName>>(std::move(names));
  };
  const DefinedName n = Name("Total", "=1"), m = Name("Other", "=2");
  // The origin's names unreadable: the sides agree, or there is nothing to compare.
  BookComparison x, y;
  // The first list is the origin's and the second the side's. A null pointer means the names could
  // not be read, whereas an empty list means they were read and there are none.
  x.UnreadNames = UnreadItems<DefinedName>{nullptr, list({n})};
  y.UnreadNames = UnreadItems<DefinedName>{nullptr, list({n})};
  auto changes = ThreeWayNames::UnreadNames(x, y);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].Class, C::Same);
  EXPECT_TRUE(changes[0].OUnreadable);
  // A has "=1" and B has "=9". Without the origin nobody can tell which side changed the name, so
  // the conflict stays unverified.
  y.UnreadNames = UnreadItems<DefinedName>{nullptr, list({Name("Total", "=9")})};
  EXPECT_EQ(ThreeWayNames::UnreadNames(x, y)[0].Class, C::ConflictUnverified);
  // Even with no names on either side one change must remain, with A's state Absent, so that the
  // unread origin is still reported.
  x.UnreadNames = y.UnreadNames = UnreadItems<DefinedName>{nullptr, list({})};
  changes = ThreeWayNames::UnreadNames(x, y);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].Class, C::Same);
  EXPECT_EQ(changes[0].A.State, ItemState::Absent);

  // B's names unreadable, A changed one of two: that one unverified, the other B's unknown.
  BookComparison readable, unreadB;
  readable.NameDiffs = SharedList<NameDiff>({Diff(NameDiffKind::Changed, n, Name("Total", "=5"))});
  // Here the origin's list is readable and B's is null, the reverse of the cases above. A's own
  // changes come from the NameDiffs of its readable half.
  unreadB.UnreadNames = UnreadItems<DefinedName>{list({n, m}), nullptr};
  changes = ThreeWayNames::UnreadNames(readable, unreadB);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].Class, C::ConflictUnverified);
  EXPECT_EQ(changes[1].Class, C::BUnknown);
  EXPECT_EQ(changes[1].B.State, ItemState::Unreadable);
  EXPECT_EQ(changes[1].UnreadSides(), std::vector<char>{'B'});

  // Book B deleted: every difference conflicts; names A deleted too agree and are not listed.
  changes = ThreeWayNames::MissingNames(
      Side::B, false,
      {Diff(NameDiffKind::Changed, n, Name("Total", "=5")), Diff(NameDiffKind::OnlyA, m, std::nullopt)});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].Class, C::Conflict);
  EXPECT_EQ(changes[0].B.State, ItemState::ContainerDeleted);
  // With the flag set, the deletion of Other is listed as an unverified conflict, while the call
  // above, with the flag false, left the same deletion out.
  EXPECT_EQ(ThreeWayNames::MissingNames(Side::B, true, {Diff(NameDiffKind::OnlyA, m, std::nullopt)})[0].Class,
            C::ConflictUnverified);
  EXPECT_FALSE(ThreeWayNames::MissingUnreadNames(Side::A, std::nullopt).has_value());
}
