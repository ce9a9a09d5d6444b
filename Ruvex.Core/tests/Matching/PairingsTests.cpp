/*
 * Checks how the items of two lists are paired by index, from validation through manual edits to
 * matching within sheet kinds. In a pairing, -1 stands for a missing partner, and a complete one
 * covers each index of both sides once. Results are compared as whole lists, so the order of
 * entries counts too. The name matching underneath is tested by small cases and against a slow
 * reference.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.Core/Matching/SameNamePairs.h"
#include "Ruvex.Core/Text/CaseFolding.h"

using namespace Ruvex::Core::Matching;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Common::ArgumentOutOfRangeException;
using Ruvex::Core::Model::SheetKind;

namespace {
// Turns the outcome of Validate into a string a table of cases can compare: the exception's
// message, or "" when nothing was thrown.
std::string ValidationMessage(const Pairing& pairing, int countA, int countB) {
  try {
    Pairings::Validate(pairing, countA, countB, "rows");
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "rows");
    return e.Message();
  }
  return "";
}

// Pairs names with SameNamePairs, as the name matchers start from.
class ExactNames : public IMatcher<std::string> {
 public:
  Pairing MakePairs(std::span<const std::string> a, std::span<const std::string> b) override {
    const auto partner = SameNamePairs::Match(a, b);
    // Only matched names enter the map; a partner of -1 is dropped. Build also gets both sizes
    // because a pairing lists the indices left alone too.
    std::map<int, int> map;
    for (std::size_t i = 0; i < partner.size(); ++i)
      if (partner[i] >= 0) map[static_cast<int>(i)] = partner[i];
    ++calls;
    return Pairings::Build(map, static_cast<int>(a.size()), static_cast<int>(b.size()));
  }
  int calls = 0;
};
}  // namespace

// The factories refuse negative indices, while the brace form used in the tests below takes any
// numbers, so Validate has to deal with entries such as (-3, 0).
TEST(Correspondence, CheckedConstructionAndText) {
  EXPECT_EQ(Correspondence::Matched(1, 2), (Correspondence{1, 2}));
  EXPECT_TRUE(Correspondence::OnlyA(3).IsOnlyA());
  EXPECT_TRUE(Correspondence::OnlyB(0).IsOnlyB());
  EXPECT_EQ(Correspondence::OnlyA(3).ToString(), "(3, -1)");
  EXPECT_THROW(Correspondence::Matched(-1, 0), ArgumentOutOfRangeException);
  EXPECT_THROW(Correspondence::Matched(0, -2), ArgumentOutOfRangeException);
  EXPECT_THROW(Correspondence::OnlyB(-1), ArgumentOutOfRangeException);
}

// Faulty entries are reported in list order and ahead of missing coverage: for (0, 5), (9, 9) with
// one item a side, B index 5 is named and A index 9 is not. An entry of (-1, -1) passes if the
// others cover both sides.
TEST(Pairings, ValidateReportsTheFirstFault) {
  struct Case {
    Pairing pairing;
    int countA, countB;
    std::string message;
  } cases[] = {
      {{}, 0, 0, ""},
      {{}, 1, 0, "A 側に未被覆のインデックスがあります（完全被覆が必要）。"},
      {{{0, -1}}, 1, 1, "B 側に未被覆のインデックスがあります（完全被覆が必要）。"},
      {{{0, 0}, {0, 1}}, 1, 2, "A 側インデックスが重複しています: 0"},
      {{{0, 0}, {1, 0}}, 2, 1, "B 側インデックスが重複しています: 0"},
      {{{2, -1}}, 2, 0, "A 側インデックスが範囲外です: 2"},
      {{{-3, 0}}, 1, 1, "A 側インデックスが範囲外です: -3"},
      {{{0, 5}, {9, 9}}, 1, 1, "B 側インデックスが範囲外です: 5"},
      {{{-1, -1}, {0, 0}}, 1, 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidationMessage(c.pairing, c.countA, c.countB), c.message);
  EXPECT_THROW(Pairings::Validate({}, -1, 0, "p"), ArgumentOutOfRangeException);
}

// Connecting A0 with B1 in (0, 0), (1, 1) takes both from their old partners, so A1 and B0 end up
// alone. Results list the A indices in ascending order, then the lone B indices, even when the
// input was ordered otherwise.
TEST(Pairings, ConnectAndDisconnectBuildCanonicalPairings) {
  const Pairing twoPairs = {{0, 0}, {1, 1}};
  EXPECT_EQ(Pairings::Connect(twoPairs, 0, 1), (Pairing{{0, 1}, {1, -1}, {-1, 0}}));
  EXPECT_EQ(Pairings::Disconnect(twoPairs, 1, 1), (Pairing{{0, 0}, {1, -1}, {-1, 1}}));
  EXPECT_EQ(Pairings::Connect(Pairing{{-1, 1}, {0, -1}, {-1, 0}}, 0, 1), (Pairing{{0, 1}, {-1, 0}}));
  try {
    Pairings::Disconnect(twoPairs, 0, 1);
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "pairing");
    EXPECT_EQ(e.Message(), "指定の組はマッチしていません: A=0, B=1");
  }
  EXPECT_THROW(Pairings::Connect(twoPairs, 2, 0), ArgumentOutOfRangeException);
  EXPECT_THROW(Pairings::Connect(twoPairs, 0, -1), ArgumentOutOfRangeException);
  EXPECT_THROW(Pairings::Connect(Pairing{{0, 0}, {0, 1}}, 0, 0), ArgumentException);
  EXPECT_EQ(Pairings::MatchedSet(Pairing{{0, 1}, {1, -1}, {-1, 0}}), (std::set<std::pair<int, int>>{{0, 1}}));
}

TEST(Pairings, PairWithinKindsNeverPairsAcrossKinds) {
  const std::vector<std::string> namesA = {"Data", "Chart", "Only"};
  const std::vector<SheetKind> kindsA = {SheetKind::Worksheet, SheetKind::ChartSheet, SheetKind::Worksheet};
  const std::vector<std::string> namesB = {"Chart", "Data", "Only"};
  const std::vector<SheetKind> kindsB = {SheetKind::Worksheet, SheetKind::ChartSheet, SheetKind::ChartSheet};
  ExactNames matcher;
  // A "Chart" (chart sheet) and B "Chart" (worksheet) differ in kind; so do the two "Data" and "Only".
  EXPECT_EQ(Pairings::PairWithinKinds(namesA, kindsA, namesB, kindsB, matcher),
            (Pairing{{0, -1}, {1, -1}, {2, -1}, {-1, 0}, {-1, 1}, {-1, 2}}));

  // The chart sheets are A1, A2 and B0, B2. Within that group the matcher pairs positions 0-0 and
  // 1-1, which must be mapped back to (1, 0) and (2, 2) in the full lists.
  const std::vector<SheetKind> kindsA2 = {SheetKind::Worksheet, SheetKind::ChartSheet, SheetKind::ChartSheet};
  const std::vector<SheetKind> kindsB2 = {SheetKind::ChartSheet, SheetKind::Worksheet, SheetKind::ChartSheet};
  EXPECT_EQ(Pairings::PairWithinKinds(namesA, kindsA2, namesB, kindsB2, matcher), (Pairing{{0, 1}, {1, 0}, {2, 2}}));

  const std::vector<std::string> twins = {"X", "X"};
  const std::vector<SheetKind> twinKindsA = {SheetKind::Worksheet, SheetKind::ChartSheet};
  const std::vector<SheetKind> twinKindsB = {SheetKind::ChartSheet, SheetKind::Worksheet};
  EXPECT_EQ(Pairings::PairWithinKinds(twins, twinKindsA, twins, twinKindsB, matcher), (Pairing{{0, 1}, {1, 0}}));

  // With a single kind the matcher's own result comes back unchanged.
  const int before = matcher.calls;
  const std::vector<SheetKind> allSheets = {SheetKind::Worksheet, SheetKind::Worksheet};
  EXPECT_EQ(Pairings::PairWithinKinds(twins, allSheets, twins, allSheets, matcher), (Pairing{{0, 0}, {1, 1}}));
  // Exactly one more call: the kind without any sheets must not cost a second one.
  EXPECT_EQ(matcher.calls, before + 1);

  const std::vector<SheetKind> tooFew = {SheetKind::Worksheet};
  EXPECT_THROW(Pairings::PairWithinKinds(namesA, kindsA2, namesB, tooFew, matcher), ArgumentException);
}

// "Sheet1" takes B1 by exact spelling, which leaves "SHEET1" for "sheet1"; a single pass ignoring
// case would give {0, 1} instead. Each B name is used once, so the second "x" gets -1.
TEST(SameNamePairs, ExactFirstThenIgnoringCase) {
  const std::vector<std::string> a1 = {"Sheet1", "sheet1"}, b1 = {"SHEET1", "Sheet1"};
  EXPECT_EQ(SameNamePairs::Match(a1, b1), (std::vector<int>{1, 0}));
  const std::vector<std::string> a2 = {"x", "x"}, b2 = {"x"};
  EXPECT_EQ(SameNamePairs::Match(a2, b2), (std::vector<int>{0, -1}));
}

// Lists of zero to five names from seven spellings make duplicates and case variants frequent, and
// the fixed seed makes a failure repeatable.
TEST(SameNamePairs, AgreesWithAQuadraticOracle) {
  const std::vector<std::string> alphabet = {"a", "A", "b", "B", "ä", "Ä", "c"};
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::string> a(rng() % 6), b(rng() % 6);
    for (auto& s : a) s = alphabet[rng() % alphabet.size()];
    for (auto& s : b) s = alphabet[rng() % alphabet.size()];
    std::vector<int> expected(a.size(), -1);
    std::vector<bool> used(b.size());
    // The exact pass must finish for all of a before case is ignored, or an early loose match
    // could take a name that a later exact one needs.
    for (const bool ignoreCase : {false, true})
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (expected[i] != -1) continue;
        for (std::size_t j = 0; j < b.size(); ++j) {
          const bool equal = ignoreCase ? Ruvex::Core::Text::EqualsOrdinalIgnoreCase(a[i], b[j]) : a[i] == b[j];
          if (!used[j] && equal) {
            expected[i] = static_cast<int>(j);
            used[j] = true;
            break;
          }
        }
      }
    ASSERT_EQ(SameNamePairs::Match(a, b), expected);
  }
}
