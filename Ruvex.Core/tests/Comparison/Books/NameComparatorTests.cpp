/*
 * Checks how defined names of two workbooks are matched and how each match is classified. Match
 * pairs names by spelling and scope, with a caller-supplied function translating an A scope into
 * its B counterpart; Compare turns the outcome into a list of differences that omits equal names.
 * The tests reduce that list to kind and name, so order and classification are checked together.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/NameComparator.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Model::DefinedName;

namespace {
// Takes the reference before the scope, the reverse of DefinedName's own field order, so that
// unscoped names can leave the scope out. Swapping the two would still compile.
DefinedName Name(std::string name, std::string refersTo, std::optional<std::string> scope = std::nullopt,
                 bool refersUnreadable = false, bool scopeUnreadable = false) {
  return DefinedName{std::move(name), std::move(scope), std::move(refersTo), refersUnreadable, scopeUnreadable};
}
// Maps each scope to itself, as if every sheet were paired with one of the same name.
std::optional<std::string> SameScope(const std::string& s) { return s; }
std::vector<std::pair<NameDiffKind, std::string>> Kinds(const std::vector<NameDiff>& diffs) {
  std::vector<std::pair<NameDiffKind, std::string>> out;
  // Uses A's spelling whenever there is an A side. A match of "Total" with "TOTAL" is therefore
  // listed as "Total", and only B-only entries show B's spelling.
  for (const auto& d : diffs) out.emplace_back(d.Kind, d.A ? d.A->Name : d.B->Name);
  return out;
}
using K = NameDiffKind;
}  // namespace

TEST(NameComparator, KindsOfDifference) {
  // A leading "=" is ignored. When both spelling and reference differ, Changed wins over Renamed,
  // though NameDiffers stays true. An unreadable reference gives Unknown even if the stored texts
  // are equal, and an equal reference never pairs two different names.
  struct Case {
    DefinedName a, b;
    std::vector<std::pair<K, std::string>> expected;
    bool nameDiffers;
  } cases[] = {
      {Name("Total", "=Sheet1!$A$1"), Name("Total", "Sheet1!$A$1"), {}, false},
      {Name("Total", "Sheet1!$A$1"), Name("Total", "Sheet1!$A$2"), {{K::Changed, "Total"}}, false},
      {Name("Total", "Sheet1!$A$1"), Name("TOTAL", "Sheet1!$A$1"), {{K::Renamed, "Total"}}, true},
      {Name("Total", "Sheet1!$A$1"), Name("TOTAL", "Sheet1!$A$2"), {{K::Changed, "Total"}}, true},
      {Name("Total", "x", std::nullopt, true), Name("Total", "x"), {{K::Unknown, "Total"}}, false},
      {Name("Total", "Sheet1!$A$1"), Name("Sum", "Sheet1!$A$1"), {{K::OnlyA, "Total"}, {K::OnlyB, "Sum"}}, false},
  };
  for (const auto& c : cases) {
    const std::vector<DefinedName> a{c.a}, b{c.b};
    const auto diffs = NameComparator::Compare(a, b, SameScope);
    EXPECT_EQ(Kinds(diffs), c.expected) << c.a.ToString();
    // The first case yields no differences, so indexing without this check would read past the
    // end.
    if (!diffs.empty()) {
      EXPECT_EQ(diffs[0].NameDiffers(), c.nameDiffers);
    }
  }
}

TEST(NameComparator, ScopesMapThroughTheSheetPairing) {
  const auto map = [](const std::string& s) -> std::optional<std::string> {
    if (s == "Data") return std::string("Data (2)");
    return std::nullopt;
  };
  const std::vector<DefinedName> a{Name("X", "1", "Data"), Name("Y", "1", "Gone")};
  const std::vector<DefinedName> b{Name("X", "1", "Data (2)"), Name("Y", "1", "Gone")};
  // "X" pairs because "Data" maps to "Data (2)". "Y" has the scope "Gone" on both sides, yet the
  // map has no partner for it, so equal text alone does not pair them and both are reported as
  // one-sided.
  EXPECT_EQ(Kinds(NameComparator::Compare(a, b, map)),
            (std::vector<std::pair<K, std::string>>{{K::OnlyA, "Y"}, {K::OnlyB, "Y"}}));
}

TEST(NameComparator, ExactPassBeforeCaseInsensitivePassAndEquivalentFirst) {
  // A "total" must not steal B "total" from the exact pass of A "total"... and the
  // equivalent candidate is preferred within one key.
  const std::vector<DefinedName> a{Name("TOTAL", "=1"), Name("total", "=2")};
  const std::vector<DefinedName> b{Name("total", "=2"), Name("Total", "=1")};
  // A's "total" takes B's "total" in the exact pass, leaving "Total" for A's "TOTAL". Handling A's
  // names one by one without regard to case could have given "total" to "TOTAL" first. Pairs come
  // back in A's order, not in the order they were found.
  const auto pairs = NameComparator::Match(a, b, SameScope);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].second->Name, "Total");  // second pass, equivalent
  EXPECT_EQ(pairs[1].second->Name, "total");  // first pass, exact
  // Within one key, the equivalent name wins even when it comes later.
  const std::vector<DefinedName> a2{Name("N", "=9")};
  const std::vector<DefinedName> b2{Name("N", "=1", "S"), Name("N", "=5"), Name("N", "=9")};
  const auto p2 = NameComparator::Match(a2, b2, SameScope);
  // The first "N" has a scope and so a different key; the second shares the key but refers to
  // "=5". Match returns pointers into the caller's vectors, which must outlive the pairs.
  EXPECT_EQ(p2[0].second, &b2[2]);
}

TEST(NameComparator, UnreadableScopesPairByNameAlone) {
  const std::vector<DefinedName> a{Name("Print_Area", "x", std::nullopt, false, true)};
  const std::vector<DefinedName> b{Name("Other", "y", "S1"), Name("print_area", "z", "S2")};
  // The unreadable A scope is left out of the match, so "Print_Area" finds "print_area" in S2
  // despite the case. Although "x" and "z" differ, the result is Unknown and not Changed, because
  // the pairing itself is unsure.
  const auto diffs = NameComparator::Compare(a, b, SameScope);
  EXPECT_EQ(Kinds(diffs), (std::vector<std::pair<K, std::string>>{{K::Unknown, "Print_Area"}, {K::OnlyB, "Other"}}));
  // The scope function is required; a null one is rejected.
  EXPECT_THROW(NameComparator::Compare(a, b, nullptr), std::invalid_argument);
}
