// Run lists read back exactly the entries they were given, in order, while
// holding one run per stretch of entries that follow each other.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Ruvex.Core/Common/RunList.h"
#include "Ruvex.Core/Comparison/Sheets/LineMatchQuality.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Common {
namespace {

using Comparison::LineMatchQuality;
using Matching::Correspondence;

TEST(RunList, EntriesThatFollowEachOtherShareARun) {
  struct Case {
    // A side of -1 means that the entry has no line there. It stays -1 through a run while the
    // other side counts up by one.
    std::vector<Correspondence> entries;
    std::size_t runs;
  };
  // The third list breaks into (0,0) (1,1), then (1,-1) (2,-1), then (-1,2) (-1,3), then (2,4):
  // four runs. In the last list no entry continues the one before it, so four entries need four
  // runs.
  const Case cases[] = {
      {{}, 0},
      {{{0, 0}, {1, 1}, {2, 2}}, 1},
      {{{0, 0}, {1, 1}, {1, -1}, {2, -1}, {-1, 2}, {-1, 3}, {2, 4}}, 4},
      // A matched pair after one-sided lines, a jump on one side, a step back.
      {{{-1, 0}, {0, 1}, {1, 3}, {0, 4}}, 4},
  };
  for (const Case& c : cases) {
    const RunList<Correspondence> list(c.entries);
    EXPECT_EQ(list.Runs().size(), c.runs);
    EXPECT_EQ(list.size(), c.entries.size());
    EXPECT_EQ(list.ToVector(), c.entries);
    EXPECT_TRUE(list == c.entries);
  }
}

TEST(RunList, ScoresRunOnlyWhileTheirCountsStayTheSame) {
  // The first two numbers must each rise by one and the last two stay equal. The counts change at
  // the third score, and the fifth jumps from 3 to 5 in its second number, which gives runs of 2,
  // 2 and 1.
  const std::vector<LineMatchQuality> scores = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 3, 1}, {3, 3, 3, 1}, {4, 5, 3, 1}};
  const RunList<LineMatchQuality> list(scores);
  EXPECT_EQ(list.Runs().size(), 3u);
  EXPECT_EQ(list.RunLength(0), 2u);
  EXPECT_EQ(list.RunLength(1), 2u);
  EXPECT_EQ(list.ToVector(), scores);
}

TEST(RunList, ReadsLikeTheVectorItWasBuiltFrom) {
  // The fixed seed makes a failing round repeat exactly.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<int> entries;
    int next = 0;
    for (int k = 0; k < 200; ++k) {
      // About three steps in four are 1 and extend a run; the others are 0 to 4, which adds
      // repeated values and gaps.
      next += random() % 4 == 0 ? static_cast<int>(random() % 5) : 1;
      entries.push_back(next);
    }
    RunList<int> built;
    for (int e : entries) built.push_back(e);
    const RunList<int> list(entries);
    ASSERT_EQ(built, list);
    for (std::size_t k = 0; k < entries.size(); ++k) ASSERT_EQ(list[k], entries[k]) << k;
    std::vector<int> forward(list.begin(), list.end());
    EXPECT_EQ(forward, entries);
    std::vector<int> backward;
    // Walking back from the end makes the iterator cross each run border in reverse.
    for (auto it = list.end(); it != list.begin();) backward.push_back(*--it);
    EXPECT_EQ(std::vector<int>(backward.rbegin(), backward.rend()), entries);
    const std::size_t k = random() % entries.size();
    EXPECT_EQ(*(list.begin() + static_cast<std::ptrdiff_t>(k)), entries[k]);
  }
}

TEST(RunList, AWholeRunAtOnceIsOneRun) {
  RunList<Correspondence> list;
  // Takes the first entry and a count, so this stands for (0,0) to (999999,999999).
  list.AppendRun({0, 0}, 1'000'000);
  list.AppendRun({1'000'000, -1}, 3);
  list.AppendRun({1'000'003, -1}, 2);  // continues the run before it
  EXPECT_EQ(list.size(), 1'000'005u);
  EXPECT_EQ(list.Runs().size(), 2u);
  EXPECT_EQ(list[999'999], (Correspondence{999'999, 999'999}));
  EXPECT_EQ(list.back(), (Correspondence{1'000'004, -1}));
  // Valid indexes end at 1'000'004; the size itself is the first one refused.
  EXPECT_THROW(list.at(1'000'005), std::out_of_range);
}

}  // namespace
}  // namespace Ruvex::Core::Common
