// Lines placed in shared blocks hold what lines of their own hold, across
// block boundaries and beyond the arena's life.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Ruvex.Core/Comparison/Alignment/LineArena.h"

using namespace Ruvex::Core::Comparison;

TEST(LineArena, PlacedLinesEqualOwnLinesAndOutliveTheArena) {
  std::mt19937 random(31);
  std::vector<std::vector<LineToken>> tokenLists;
  std::vector<LineRef> placed;
  {
    LineArena arena;
    for (int round = 0; round < 400; ++round) {
      // Mostly short lines, some longer than a block.
      const std::size_t size = round % 97 == 5 ? LineArena::BlockBytes / 8 : random() % 40;
      const bool extras = round % 3 == 0;
      std::vector<LineToken> tokens;
      for (std::size_t k = 0; k < size; ++k)
        tokens.push_back({static_cast<int>(k), static_cast<int>(random() % 50),
                          extras && random() % 2 ? static_cast<int>(random() % 5) : -1, -1,
                          static_cast<double>(random() % 9) / 4, extras ? 0.5 : 0.0, 0.0});
      placed.push_back(arena.Make(tokens));
      tokenLists.push_back(std::move(tokens));
    }
  }
  for (std::size_t n = 0; n < placed.size(); ++n) {
    const Line own(tokenLists[n]);
    const Line& line = *placed[n];
    ASSERT_EQ(line.Size(), own.Size()) << n;
    ASSERT_EQ(line.Weight(), own.Weight()) << n;
    ASSERT_EQ(line.HasExtras(), own.HasExtras()) << n;
    ASSERT_EQ(line.ContiguousCrossStart(), own.ContiguousCrossStart()) << n;
    for (std::size_t k = 0; k < own.Size(); ++k) {
      const LineToken x = line.Token(k), y = own.Token(k);
      ASSERT_EQ(x.CrossIndex, y.CrossIndex);
      ASSERT_EQ(x.ContentId, y.ContentId);
      ASSERT_EQ(x.CommentId, y.CommentId);
      ASSERT_EQ(x.WContent, y.WContent);
      ASSERT_EQ(x.WComment, y.WComment);
    }
  }
  // Dropped in an order unlike the making.
  for (std::size_t n = 0; n < placed.size(); n += 2) placed[n].reset();
  placed.clear();
}

// Cross indexes that run without a hole are not stored but made from the
// first: every token must come back as it went in, with and without comments
// and links, on lines of their own and placed in an arena.
TEST(LineArena, LinesGiveBackTheirTokensWhetherOrNotCrossIndexesAreStored) {
  struct Case {
    const char* what;
    std::vector<int> cross;
    bool extras;
    int contiguousStart;
  };
  const std::vector<Case> cases = {
      {"one token", {7}, false, 7},
      {"a run from 0", {0, 1, 2, 3}, false, 0},
      {"a run from 5 with extras", {5, 6, 7}, true, 5},
      {"a hole", {0, 1, 3}, false, -1},
      {"a hole with extras", {2, 4, 5}, true, -1},
      {"repeated index", {4, 4, 5}, false, -1},
      {"descending", {3, 2, 1}, true, -1},
  };
  LineArena arena;
  for (const Case& c : cases) {
    std::vector<LineToken> tokens;
    for (std::size_t k = 0; k < c.cross.size(); ++k) {
      const int id = static_cast<int>(k);
      tokens.push_back({c.cross[k], 10 + id, c.extras && k % 2 == 0 ? 20 + id : -1, c.extras ? 30 + id : -1,
                        0.25 * (id + 1), c.extras ? 0.5 : 0.0, c.extras ? 0.75 : 0.0});
    }
    const Line own(tokens);
    const LineRef placed = arena.Make(tokens);
    for (const Line* line : {&own, placed.get()}) {
      EXPECT_EQ(line->ContiguousCrossStart(), c.contiguousStart) << c.what;
      EXPECT_EQ(line->Tokens().ToVector(), tokens) << c.what;
      EXPECT_TRUE(std::ranges::equal(line->CrossIndexes(), c.cross)) << c.what;
      EXPECT_EQ(line->StorageBytes(), Line::StorageBytes(tokens)) << c.what;
    }
  }
}
