/*
 * Checks how two edit-distance matchers pair the items of two lists, and which route the table
 * matcher takes to its answer. The typed tests run the same small lists through both matchers, so
 * tie-breaks and argument checks must agree between them. The later tests plug counting or
 * recording callbacks into the table matcher, run MakePairs and then read what was recorded. The
 * callbacks hold references to locals of the test, so those locals must outlive the call. Scarce
 * memory is simulated by a scoped override rather than by really filling memory.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/tests/Support/PairingBuilder.h"

#include <string>
#include <vector>

#include "Ruvex.Core/Common/ArrayPool.h"
#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/tests/Matching/AlignmentOracle.h"

using namespace Ruvex::Core::Matching;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Common::ArrayPool;
using Ruvex::Core::Common::MemoryGuard;
using Ruvex::Core::Common::ProgressFunction;

namespace {

// Items are texts: gap 1 each, 0 for equal texts, 2 otherwise.
template <class Matcher>
Matcher TextMatcher() {
  return Matcher([](const std::string&) { return 1.0; }, [](const std::string&) { return 1.0; },
                 [](const std::string& a, const std::string& b) { return a == b ? 0.0 : 2.0; });
}

using Ruvex::Core::Testing::P;

// The fixture is empty on purpose: each test builds its own matcher from TypeParam, so no callback
// set in one test reaches another.
template <class Matcher>
class EditDistanceMatcherTest : public ::testing::Test {};
using Matchers = ::testing::Types<MinimumEditDistanceMatcher<std::string>, TableEditDistanceMatcher<std::string>>;
TYPED_TEST_SUITE(EditDistanceMatcherTest, Matchers);

}  // namespace

// An index of -1 marks the missing side of an unpaired item. In the last case "b" stays alone for
// a total cost of 1, while "a" and "c" pair at 0.
TYPED_TEST(EditDistanceMatcherTest, TieBreaksOfSmallLists) {
  auto matcher = TextMatcher<TypeParam>();
  using L = std::vector<std::string>;
  struct Case {
    L a, b;
    Pairing expected;
  } cases[] = {
      {{}, {}, {}},
      {{}, {"x", "y", "z"}, P({{-1, 0}, {-1, 1}, {-1, 2}})},
      {{"x", "y"}, {}, P({{0, -1}, {1, -1}})},
      {{"x", "x"}, {"x"}, P({{0, -1}, {1, 0}})},  // the B item goes with the later A item
      {{"x"}, {"x", "x"}, P({{0, 0}, {-1, 1}})},  // the A item goes with the earlier B item
      {{"p"}, {"q"}, P({{0, -1}, {-1, 0}})},      // A-only before B-only
      {{"a", "b", "c"}, {"a", "c"}, P({{0, 0}, {1, -1}, {2, 1}})},
  };
  // One matcher serves every case in turn, so a result that depended on state left by an earlier
  // call would show up here too.
  for (const auto& c : cases) EXPECT_EQ(matcher.MakePairs(c.a, c.b), c.expected);
}

TYPED_TEST(EditDistanceMatcherTest, SameListObjectIsRefusedEqualCopiesAreNot) {
  auto matcher = TextMatcher<TypeParam>();
  const std::vector<std::string> list{"a", "b"}, copy{"a", "b"};
  try {
    matcher.MakePairs(list, list);
    // FAIL() returns from the test, so the checks after the try block run only once the refusal
    // has been seen.
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "listB");
    EXPECT_EQ(e.Message(), "同一の非空リストインスタンス同士は対応付けできません（制約が迂回されるため）。");
  }
  // The refusal goes by object identity, not by content: the copy holds the same texts and is
  // paired normally. An empty list may be passed twice, as the next check shows.
  EXPECT_EQ(matcher.MakePairs(list, copy), P({{0, 0}, {1, 1}}));
  const std::vector<std::string> empty;
  EXPECT_TRUE(matcher.MakePairs(empty, empty).empty());
}

TYPED_TEST(EditDistanceMatcherTest, GainlessAndForbiddenPairs) {
  // Difference 2 equals the two gaps: no gain unless allowed.
  auto matcher = TextMatcher<TypeParam>();
  const std::vector<std::string> a{"p"}, b{"q"};
  EXPECT_EQ(matcher.MakePairs(a, b), P({{0, -1}, {-1, 0}}));
  // The callback is set on a matcher that has already answered once, so it must take effect at the
  // next MakePairs without a new matcher.
  matcher.AllowGainlessMatch = [](const std::string&, const std::string&) { return true; };
  EXPECT_EQ(matcher.MakePairs(a, b), P({{0, 0}}));  // more matches win at equal cost

  auto forbidding = TextMatcher<TypeParam>();
  // Forbidden receives positions, not items. The equal texts "b" would pair at cost 0, but barring
  // (1, 1) leaves them as two gaps costing 2, while both neighbours stay paired.
  forbidding.Forbidden = [](int i, int j) { return i == 1 && j == 1; };
  const std::vector<std::string> x{"a", "b", "c"}, y{"a", "b", "c"};
  EXPECT_EQ(forbidding.MakePairs(x, y), P({{0, 0}, {1, -1}, {-1, 1}, {2, 2}}));
}

TYPED_TEST(EditDistanceMatcherTest, ConstructionNeedsEveryEvaluator) {
  const typename TypeParam::GapEvaluator gap = [](const std::string&) { return 1.0; };
  const typename TypeParam::DiffEvaluator diff = [](const std::string&, const std::string&) { return 0.0; };
  // Turns a construction attempt into the name of the parameter blamed, or "none" if nothing was
  // thrown, so that one string comparison covers both outcomes.
  auto name = [](auto make) {
    try {
      make();
    } catch (const ArgumentException& e) {
      return e.ParamName();
    }
    return std::string("none");
  };
  EXPECT_EQ(name([&] { TypeParam(nullptr, gap, diff); }), "gapEvaluatorA");
  // Two evaluators are null here and the earlier one must be reported, which fixes the order of
  // the checks.
  EXPECT_EQ(name([&] { TypeParam(gap, nullptr, nullptr); }), "gapEvaluatorB");
  EXPECT_EQ(name([&] { TypeParam(gap, gap, nullptr); }), "diffEvaluator");
}

TEST(MinimumEditDistanceMatcher, ProgressRisesInSteps) {
  std::mt19937 random(5);
  const auto p = AlignmentOracle::EditedProblem(random, 300, 20, 30);
  auto matcher = AlignmentOracle::LinearMatcher(p);
  std::vector<double> reports;
  // The matcher is handed a plain pointer to the sink, so the sink has to stay alive until
  // MakePairs returns.
  ProgressFunction sink([&](double x) { reports.push_back(x); });
  matcher.Progress = &sink;
  matcher.MakePairs(p.a, p.b);
  ASSERT_GT(reports.size(), 10u);
  // Reports must be at least 0.002 apart, which also makes them strictly rising; the 1e-12 absorbs
  // rounding in the subtraction.
  for (std::size_t k = 1; k < reports.size(); ++k) EXPECT_GE(reports[k] - reports[k - 1], 0.002 - 1e-12);
  EXPECT_LE(reports.back(), 1.0);
  EXPECT_GT(reports.back(), 0.9);
}

namespace {
struct Probe {
  int floorCalls = 0;
  int lowMemoryCalls = 0;
};

TableEditDistanceMatcher<int> ProbedMatcher(Probe& probe) {
  TableEditDistanceMatcher<int> matcher([](const int&) { return 1.0; }, [](const int&) { return 1.0; },
                                        [](const int& a, const int& b) { return a == b ? 0.0 : 2.0; });
  // Each floor is 1.0, the same as a gap, whatever band is asked for. The four vectors must follow
  // the lengths of A, B, A and B in that order.
  matcher.OutFloors = [&probe](std::span<const int> a, std::span<const int> b, int, int) {
    ++probe.floorCalls;
    auto ones = [](std::size_t n) { return std::make_shared<const std::vector<double>>(n, 1.0); };
    return OutOfBandFloors{ones(a.size()), ones(b.size()), ones(a.size()), ones(b.size())};
  };
  // Returns placeholder entries of a plausible length; the tests using it look at the call count,
  // not at the pairs.
  matcher.LowMemoryMatcher = [&probe](std::span<const int> a, std::span<const int> b) {
    ++probe.lowMemoryCalls;
    return Pairing(std::max(a.size(), b.size()), Correspondence{});
  };
  return matcher;
}

// The values are consecutive and distinct, so two ranges share just their overlap: Range(2000) and
// Range(2000, 30) have the 1,970 values 30 to 1999 in common.
std::vector<int> Range(int n, int from = 0) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = from + k;
  return v;
}
}  // namespace

TEST(TableEditDistanceMatcher, WhenTheBandIsTried) {
  struct Case {
    int n, m, shift;
    bool bandAnswers;
    int floorCalls;
  } cases[] = {
      {15, 15, 0, false, 0},      // shorter than the first half-width
      {300, 10, 0, false, 0},     // the band of half-width 16 covers the whole table
      {2000, 2000, 0, true, 0},   // identical lists: cost 0, below the escape bound, no floors needed
      {2000, 2000, 30, true, 2},  // shifted by 30: the floors prove the second band
  };
  for (const auto& c : cases) {
    Probe probe;
    auto matcher = ProbedMatcher(probe);
    const auto a = Range(c.n), b = Range(c.m, c.shift);
    const Pairing result = matcher.MakePairs(a, b);
    EXPECT_EQ(probe.lowMemoryCalls == 0, c.bandAnswers) << c.n << " x " << c.m;
    EXPECT_EQ(probe.floorCalls, c.floorCalls) << c.n << " x " << c.m;
    if (c.bandAnswers) {
      // For the shift of 30 this is 1,970 pairs plus 30 items left alone on each side, 2,030
      // entries; for identical lists it is the 2,000 pairs.
      EXPECT_EQ(result.size(), static_cast<std::size_t>(c.n + c.shift));
    }
  }
}

TEST(TableEditDistanceMatcher, TooLargeTableGoesToTheCapacityFallback) {
  TableEditDistanceMatcher<int> matcher([](const int&) { return 1.0; }, [](const int&) { return 1.0; },
                                        [](const int&, const int&) { return 0.0; });
  // With the band off, the full table is the route under test. One extra row and column make it
  // 40,001 x 60,001, or 2,400,100,001 cells, more than a signed 32-bit number can count.
  matcher.UseBand = false;
  std::string told;
  matcher.FallbackObserver = [&](std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const TableCapacityExceededException& e) {
      told = e.what();
    }
  };
  // A real answer would need at least 60,000 entries, so this single pair can only have come from
  // the fallback.
  const Pairing fallbackAnswer{Correspondence{0, 0}};
  matcher.CapacityFallback = [&](std::span<const int>, std::span<const int>) { return fallbackAnswer; };
  const auto a = Range(40'000), b = Range(60'000);
  EXPECT_EQ(matcher.MakePairs(a, b), fallbackAnswer);
  EXPECT_EQ(told, "The DP table (40,001 x 60,001) exceeds the array size limit.");

  // Without a fallback the same exception must reach the caller.
  matcher.CapacityFallback = nullptr;
  EXPECT_THROW(matcher.MakePairs(a, b), TableCapacityExceededException);
}

TEST(TableEditDistanceMatcher, BandOverBudgetGoesToTheLowMemoryMatcherWithoutFailure) {
  Probe probe;
  auto matcher = ProbedMatcher(probe);
  // The budget is 1 MiB, yet a band joining opposite corners spans 20,000 diagonals over 40,000
  // rows, some 800 million cells. No floors are requested, since the band is given up before it
  // needs them.
  matcher.BandBudgetBytes = 1 << 20;
  const auto a = Range(40'000), b = Range(60'000);
  matcher.MakePairs(a, b);
  EXPECT_EQ(probe.floorCalls, 0);
  EXPECT_EQ(probe.lowMemoryCalls, 1);
}

TEST(TableEditDistanceMatcher, OutOfMemoryTakesTheFallbackInsteadOfCrashing) {
  // 64 MiB always stay free: the band gets 64 KiB, the full table 36 MiB.
  for (const bool band : {false, true}) {
    ArrayPool::Trim();
    // Both settings fall short of the need: 64 KiB against a first band of 135 kB, and 36 MiB
    // against a table of 225 MB. The override ends with each pass of the loop.
    MemoryGuard::AvailableOverride scarce(band ? (64u << 20) + (64u << 10) : 100u << 20);
    TableEditDistanceMatcher<int> matcher([](const int&) { return 1.0; }, [](const int&) { return 1.0; },
                                          [](const int& x, const int& y) { return x == y ? 0.0 : 2.0; });
    matcher.UseBand = band;
    bool outOfMemory = false;
    matcher.FallbackObserver = [&](std::exception_ptr failure) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::bad_alloc&) {
        // Set only for bad_alloc, so the test can tell a lack of memory from a table refused for
        // its size.
        outOfMemory = true;
      }
    };
    const Pairing fallbackAnswer{Correspondence{0, 0}};
    matcher.CapacityFallback = [&](std::span<const int>, std::span<const int>) { return fallbackAnswer; };
    const auto a = Range(15'000), b = Range(15'000, 7'000);  // full table: 225 MB; first band: 135 kB
    EXPECT_EQ(matcher.MakePairs(a, b), fallbackAnswer) << "band " << band;
    EXPECT_TRUE(outOfMemory) << "band " << band;
  }
}
