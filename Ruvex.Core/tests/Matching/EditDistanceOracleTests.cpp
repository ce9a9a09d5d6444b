// The edit-distance matchers against exhaustive search and the plain table,
// and against each other: band, full row-major, full tiled and linear memory,
// at one and at four processors.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <vector>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/tests/Matching/AlignmentOracle.h"

using namespace AlignmentOracle;
using Ruvex::Core::Common::ProcessorCount;

namespace {

std::string Text(const Pairing& path) {
  std::string s;
  for (const auto& c : path) s += c.ToString();
  return s;
}

// All four answers of one problem.
struct Answers {
  Pairing banded, bandedWithoutFloors, full, linear;
  bool bandAnswered = false;
};

Answers Solve(const Problem& p) {
  Answers answers;
  auto linear = LinearMatcher(p);
  answers.linear = linear.MakePairs(p.a, p.b);

  auto banded = TableMatcher(p);
  banded.OutFloors = [&p](std::span<const int>, std::span<const int>, int kLo, int kHi) { return Floors(p, kLo, kHi); };
  bool fellThrough = false;
  banded.LowMemoryMatcher = [&](std::span<const int> a, std::span<const int> b) {
    fellThrough = true;
    return linear.MakePairs(a, b);
  };
  answers.banded = banded.MakePairs(p.a, p.b);
  answers.bandAnswered = !fellThrough;

  auto plainBand = TableMatcher(p);
  answers.bandedWithoutFloors = plainBand.MakePairs(p.a, p.b);

  auto full = TableMatcher(p);
  full.UseBand = false;
  answers.full = full.MakePairs(p.a, p.b);
  return answers;
}

}  // namespace

TEST(EditDistanceOracle, TinyProblemsAgreeWithEveryPath) {
  std::mt19937 random(1);
  int unique = 0;
  for (int round = 0; round < 2500; ++round) {
    const int n = static_cast<int>(random() % 6), m = static_cast<int>(random() % 6);
    const Problem p = RandomProblem(random, n, m, round % 2 ? 4 : 50);
    const Best best = Exhaustive(p);
    const Answers answers = Solve(p);
    for (const Pairing* answer : {&answers.linear, &answers.full, &answers.banded}) {
      ASSERT_EQ(Score(p, *answer), best.score) << "round " << round << ": " << Text(*answer);
      if (best.ties == 0) {
        ASSERT_EQ(*answer, best.path) << "round " << round;
      }
    }
    // The table reproduces the plain recurrence even where paths tie.
    ASSERT_EQ(answers.full, ReferenceTable(p)) << "round " << round;
    unique += best.ties == 0;
  }
  EXPECT_GT(unique, 1500);
}

TEST(EditDistanceOracle, BandTableAndLinearMemoryAgreeOnEditedLists) {
  std::mt19937 random(2);
  int bandAnswers = 0, rounds = 0;
  for (int round = 0; round < 300; ++round, ++rounds) {
    const int n = 16 + static_cast<int>(random() % 70);
    const Problem p = EditedProblem(random, n, round % 3 == 0 ? 40 : 12, round % 2 ? 6 : 40);
    const Answers answers = Solve(p);
    const Pairing reference = ReferenceTable(p);
    ASSERT_EQ(answers.full, reference) << "round " << round;
    ASSERT_EQ(answers.banded, reference) << "round " << round;
    ASSERT_EQ(answers.bandedWithoutFloors, reference) << "round " << round;
    ASSERT_EQ(Score(p, answers.linear), Score(p, reference)) << "round " << round;
    ASSERT_EQ(answers.linear, reference) << "round " << round;
    bandAnswers += answers.bandAnswered;
  }
  // Most edited lists are answered by the band, the rest by the full table.
  EXPECT_GT(bandAnswers, rounds / 4);
}

TEST(EditDistanceOracle, LargeListsAgreeAtOneAndFourProcessors) {
  // Long deletions leave B much shorter than A, so that the linear-memory
  // sweeps run tiled over narrow rectangles of more rows than columns.
  std::mt19937 random(9);
  for (int round = 0; round < 12; ++round) {
    const int n = 257 + static_cast<int>(random() % 200);
    const Problem p = EditedProblem(random, n, round % 3 ? 60 : 150, round % 2 ? 5 : 50);
    const Pairing reference = ReferenceTable(p);
    for (const int processors : {1, 4}) {
      ProcessorCount::Override count(processors);
      const Answers answers = Solve(p);
      ASSERT_EQ(answers.full, reference) << "round " << round << " at " << processors;
      ASSERT_EQ(answers.banded, reference) << "round " << round << " at " << processors;
      ASSERT_EQ(answers.linear, reference) << "round " << round << " at " << processors;
    }
  }
}

TEST(EditDistanceOracle, ParallelSweepsAndHalvesGiveTheSequentialAnswer) {
  // Over 4,194,304 cells, so that the linear-memory aligner runs its sweeps
  // and its halves as parallel tasks.
  std::mt19937 random(4);
  std::vector<int> a(2050), b;
  for (auto& x : a) x = static_cast<int>(random() % 50);
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (random() % 20 == 0) b.push_back(static_cast<int>(random() % 50));
    if (random() % 20 != 0) b.push_back(a[k]);
  }
  auto gap = [](const int& x) { return 1.0 + x % 5; };
  auto diff = [](const int& x, const int& y) { return x == y ? 0.0 : 1.0 + x % 5 + 1.0 + y % 5 - (x + y) % 3; };
  Pairing sequential, parallel, table;
  {
    ProcessorCount::Override count(1);
    MinimumEditDistanceMatcher<int> matcher(gap, gap, diff);
    sequential = matcher.MakePairs(a, b);
  }
  {
    ProcessorCount::Override count(4);
    MinimumEditDistanceMatcher<int> matcher(gap, gap, diff);
    parallel = matcher.MakePairs(a, b);
    TableEditDistanceMatcher<int> full(gap, gap, diff);
    full.UseBand = false;
    table = full.MakePairs(a, b);
  }
  EXPECT_EQ(parallel, sequential);
  EXPECT_EQ(table, sequential);
}

TEST(EditDistanceOracle, AGuessedBandWidthNeverChangesTheAnswer) {
  // Guesses too narrow, about right and too wide: an accepted guess is as
  // proven as any band, and a rejected one leaves the usual widening.
  std::mt19937 random(5);
  int acceptedAtGuess = 0;
  const int rounds = 150;
  for (int round = 0; round < rounds; ++round) {
    const int n = 40 + static_cast<int>(random() % 220);
    const Problem p = EditedProblem(random, n, round % 2 ? 120 : 30, round % 3 ? 6 : 40);
    const long long guess = 17 + static_cast<long long>(random() % static_cast<unsigned>(n));
    const long long hi = std::max(p.m - p.n, 0);
    std::vector<long long> widths;  // half-widths the floors were asked for
    auto full = TableMatcher(p);
    full.UseBand = false;
    auto banded = TableMatcher(p);
    banded.OutFloors = [&](std::span<const int>, std::span<const int>, int kLo, int kHi) {
      widths.push_back(kHi - hi);
      return Floors(p, kLo, kHi);
    };
    banded.BandWidthGuess = [guess](std::span<const int>, std::span<const int>) { return guess; };
    bool fellThrough = false;
    banded.LowMemoryMatcher = [&](std::span<const int> a, std::span<const int> b) {
      fellThrough = true;
      return full.MakePairs(a, b);
    };
    ASSERT_EQ(banded.MakePairs(p.a, p.b), ReferenceTable(p)) << "round " << round << " guess " << guess;
    acceptedAtGuess += !fellThrough && widths.size() == 1 && widths.front() == guess;
  }
  EXPECT_GT(acceptedAtGuess, rounds / 5);
}
