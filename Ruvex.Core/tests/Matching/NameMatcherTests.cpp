/*
 * Checks the matchers that pair items by cost or name without requiring the pairs to keep list
 * order. The assignment matcher is compared with an exhaustive search on small random cost tables;
 * the name matchers get hand-picked cases for brackets, letter case, file extensions and
 * duplicates. One test takes memory away for a single call, to show that exact pairs survive
 * without the fuzzy stage and that the same matcher recovers afterwards.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/tests/Support/PairingBuilder.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Matching/FileNameFuzzyMatcher.h"
#include "Ruvex.Core/Matching/FuzzyNameMatcher.h"
#include "Ruvex.Core/Matching/MinimumCostAssignmentMatcher.h"
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"

using namespace Ruvex::Core::Matching;
using Ruvex::Core::Common::MemoryGuard;
using Names = std::vector<std::string>;

namespace {
using Ruvex::Core::Testing::P;

// The edit cost decides first and position matters only between equal edit costs: (3, 0) beats (4,
// -10).
struct Objective {
  long long edit = 0, position = 0;
  friend bool operator==(const Objective&, const Objective&) = default;
  bool operator<(const Objective& o) const { return edit != o.edit ? edit < o.edit : position < o.position; }
};
}  // namespace

TEST(MinimumCostAssignmentMatcher, MatchesExhaustiveSearchOnSmallMatrices) {
  std::mt19937 random(9);
  int unique = 0;
  for (int round = 0; round < 1500; ++round) {
    const int n = 1 + static_cast<int>(random() % 5), m = 1 + static_cast<int>(random() % 5);
    std::vector<int> gapA(n), gapB(m);
    std::vector<std::vector<int>> diff(n, std::vector<int>(m));
    for (auto& g : gapA) g = static_cast<int>(random() % 6);
    for (auto& g : gapB) g = static_cast<int>(random() % 6);
    for (auto& row : diff)
      for (auto& d : row) d = static_cast<int>(random() % 12);
    std::vector<int> a(n), b(m);
    // Each item is its own index, so the evaluators can look their costs up in the random tables.
    for (int i = 0; i < n; ++i) a[i] = i;
    for (int j = 0; j < m; ++j) b[j] = j;
    MinimumCostAssignmentMatcher<int> matcher([&](const int& i) { return gapA[i]; },
                                              [&](const int& j) { return gapB[j]; },
                                              [&](const int& i, const int& j) { return diff[i][j]; });
    const Pairing result = matcher.MakePairs(a, b);

    // Two positions differ by at most f - 1, so each pair adds a negative amount and a nearer pair
    // a lower one. With lists of 2 and 3, pair (0, 2) adds 2 - 3 = -1 and pair (0, 0) adds -3.
    const long long f = std::max(n, m);
    auto objective = [&](const std::vector<int>& partner) {
      Objective o;
      std::vector<char> used(m, 0);
      for (int i = 0; i < n; ++i) {
        if (partner[i] < 0) {
          o.edit += gapA[i];
        } else {
          o.edit += diff[i][partner[i]];
          o.position += std::abs(i - partner[i]) - f;
          used[partner[i]] = 1;
        }
      }
      for (int j = 0; j < m; ++j)
        if (!used[j]) o.edit += gapB[j];
      return o;
    };
    // This edit cost is far above any real one, so the first complete assignment replaces it.
    Objective best{1LL << 60, 0};
    std::vector<int> bestPartner;
    int ties = 0;
    std::vector<int> partner(n, -1);
    std::vector<char> taken(m, 0);
    // Tries item i unpaired and then with each free partner, at most 1,546 assignments for five by
    // five. Ties counts further assignments equal to the current best and starts again at 0
    // whenever a better one appears.
    std::function<void(int)> visit = [&](int i) {
      if (i == n) {
        const Objective o = objective(partner);
        if (o < best)
          best = o, bestPartner = partner, ties = 0;
        else if (o == best)
          ++ties;
        return;
      }
      partner[i] = -1;
      visit(i + 1);
      for (int j = 0; j < m; ++j) {
        // A pair dearer than its two gaps cannot be part of a best answer, since splitting it
        // lowers the edit cost. Equal cost is kept, because the pair still improves the position
        // sum.
        if (taken[j] || diff[i][j] > gapA[i] + gapB[j]) continue;
        taken[j] = 1, partner[i] = j;
        visit(i + 1);
        // Frees the partner again, so that the next choice starts from the same state.
        taken[j] = 0, partner[i] = -1;
      }
    };
    visit(0);

    std::vector<int> got(n, -1);
    for (const auto& c : result)
      if (c.IsMatched()) got[c.A] = c.B;
    // The objective must match in every round; the pairs themselves are compared only where a
    // single best assignment exists.
    ASSERT_EQ(objective(got), best) << "round " << round;
    if (ties == 0) {
      ++unique;
      ASSERT_EQ(got, bestPartner) << "round " << round;
    }
    // Canonical order: every A index ascending, then the unpaired B indexes.
    for (int i = 0; i < n; ++i) ASSERT_EQ(result[i].A, i);
  }
  // Guards against random tables so full of ties that the strict comparison would hardly run.
  EXPECT_GT(unique, 700);
}

TEST(FuzzyNameMatcher, PairsSimilarNamesAfterEqualOnes) {
  FuzzyNameMatcher matcher;
  struct Case {
    Names a, b;
    Pairing expected;
  } cases[] = {
      {{"Sheet1 (2)"}, {"Sheet1"}, P({{0, 0}})},
      {{"Sheet1", "Sheet1 (2)"}, {"Sheet1"}, P({{0, 0}, {1, -1}})},  // the exact pair wins
      {{"Sales 2024", "Notes"}, {"Memo", "Sales 2025"}, P({{0, 1}, {1, -1}, {-1, 0}})},
      {{"a"}, {"b"}, P({{0, -1}, {-1, 0}})},  // difference 4 > 1 + 1
      {{"sheet1", "Data"}, {"Data", "SHEET1"}, P({{0, 1}, {1, 0}})},
  };
  for (const auto& c : cases) EXPECT_EQ(matcher.MakePairs(c.a, c.b), c.expected);
  // No fallback may have been counted, so the answers above come from the normal fuzzy stage.
  EXPECT_EQ(matcher.FuzzyFallbacks(), 0);
}

// The capped case gives 17, one below 18, the sum of the two lengths, so a bracketed copy stays
// close to its original however long the suffix is.
TEST(FuzzyNameMatcher, DiffAndParenSuffixes) {
  EXPECT_EQ(FuzzyNameMatcher::Diff("abc", "abc"), 0);
  EXPECT_EQ(FuzzyNameMatcher::Diff("abc", "abd"), 4);
  // Only bracketed suffixes differ: at most the two lengths minus one.
  EXPECT_EQ(FuzzyNameMatcher::Diff("Data", "Data (copy 12)"), 4 + 14 - 1);
  // Several suffixes come off in one call, along with the spaces around them, including the
  // ideographic U+3000. Full-width brackets count as well. A name that would be left empty or
  // blank is returned unchanged, as "(2)" and "  (x)" show.
  EXPECT_EQ(FuzzyNameMatcher::StripParenSuffix("Data (2)(copy)\u3000\u3000"), "Data");
  EXPECT_EQ(FuzzyNameMatcher::StripParenSuffix("(2)"), "(2)");
  EXPECT_EQ(FuzzyNameMatcher::StripParenSuffix("   "), "   ");
  EXPECT_EQ(FuzzyNameMatcher::StripParenSuffix("  (x)"), "  (x)");
  EXPECT_EQ(FuzzyNameMatcher::StripParenSuffix("集計（２）"), "集計");
  EXPECT_EQ(FuzzyNameMatcher::StripParenSuffix("a)b"), "a)b");
}

TEST(FileNameFuzzyMatcher, JudgesStemAndExtensionApart) {
  EXPECT_EQ(FileNameFuzzyMatcher::Diff("Book1.xlsx", "Book1.XLSX"), 0);
  // Another extension adds 1 to the difference, while a change of letter case in it adds nothing.
  EXPECT_EQ(FileNameFuzzyMatcher::Diff("Book1.xlsx", "Book1.xlsm"), 1);
  EXPECT_EQ(FileNameFuzzyMatcher::GapCost("Book1.xlsx"), 5);
  // The stem ends at the last dot, whatever a path library makes of a name
  // that starts or ends with one.
  EXPECT_EQ(FileNameFuzzyMatcher::GapCost(".xlsx"), 1);
  EXPECT_EQ(FileNameFuzzyMatcher::GapCost("Book."), 4);
  // Splitting at the last dot leaves the stem ".", which has length 1.
  EXPECT_EQ(FileNameFuzzyMatcher::GapCost("..xlsx"), 1);
  // The directory part is not counted: the cost is the 5 letters of "Book1". The same holds below
  // for "y.d/", where the dot in the directory does not split the name.
  EXPECT_EQ(FileNameFuzzyMatcher::GapCost("old/Book1.xlsx"), 5);
  EXPECT_EQ(FileNameFuzzyMatcher::Diff("Book.", "Book"), 0);
  EXPECT_EQ(FileNameFuzzyMatcher::Diff(".xlsx", ".XLSX"), 0);
  EXPECT_EQ(FileNameFuzzyMatcher::Diff(".xlsx", "a.xlsx"), 2);
  EXPECT_EQ(FileNameFuzzyMatcher::Diff("a.b.xlsx", "a.b.xlsm"), 1);
  EXPECT_EQ(FileNameFuzzyMatcher::Diff("x/Book.xlsx", "y.d/Book.xlsx"), 0);
  FileNameFuzzyMatcher matcher;
  const Names a{"Book1.xlsx", "Report (2).xlsx"}, b{"Report.xlsx", "Book1.xlsm"};
  EXPECT_EQ(matcher.MakePairs(a, b), P({{0, 1}, {1, 0}}));
}

TEST(ExactFirstStringMatcher, OutOfMemoryLeavesOnlyEqualNamesPaired) {
  FuzzyNameMatcher matcher;
  const Names a{"Sheet1", "Summary", "Data (2)"}, b{"Data", "Sheet1", "Summary 2024"};
  {
    MemoryGuard::AvailableOverride none(64u << 20);  // everything is reserve: no matrix fits
    // Equal names are paired without a matrix, so "Sheet1" keeps its partner while the similar
    // names stay alone.
    EXPECT_EQ(matcher.MakePairs(a, b), P({{0, 1}, {1, -1}, {2, -1}, {-1, 0}, {-1, 2}}));
  }
  EXPECT_EQ(matcher.FuzzyFallbacks(), 1);
  ASSERT_TRUE(matcher.LastFuzzyFallbackCause());
  // The cause is kept as an exception pointer after the call has returned normally, so a caller
  // can still find out what went wrong.
  EXPECT_THROW(std::rethrow_exception(matcher.LastFuzzyFallbackCause()), std::bad_alloc);
  // The override ended with the block above, so the fuzzy stage now finds the two similar pairs.
  // The counter stays at 1 because it counts failures, not calls.
  EXPECT_EQ(matcher.MakePairs(a, b), P({{0, 1}, {1, 2}, {2, 0}}));
  EXPECT_EQ(matcher.FuzzyFallbacks(), 1);
}

TEST(NameEqualityMatcher, PairsOnlyEqualNames) {
  NameEqualityMatcher matcher;
  const Names a{"x", "Sheet1", "x"}, b{"x", "sheet1", "y"};
  // Each B name is used once: the first "x" takes it and the second stays unpaired. Letter case is
  // ignored, so "Sheet1" pairs with "sheet1".
  EXPECT_EQ(matcher.MakePairs(a, b), P({{0, 0}, {1, 1}, {2, -1}, {-1, 2}}));
  EXPECT_EQ(matcher.MakePairs(Names{}, Names{"a"}), P({{-1, 0}}));
}
