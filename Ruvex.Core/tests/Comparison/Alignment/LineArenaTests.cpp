// Lines placed in shared blocks hold what lines of their own hold, across
// block boundaries and beyond the arena's life.

#include <gtest/gtest.h>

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
