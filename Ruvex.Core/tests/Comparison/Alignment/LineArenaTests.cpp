// Lines placed in shared blocks hold what lines of their own hold, across
// block boundaries and beyond the arena's life.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "Ruvex.Core/Comparison/Alignment/LineArena.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"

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
// first: every token must come back as it went in, bit for bit, with and
// without comments and links, on lines of their own and placed in an arena.
TEST(LineArena, LinesGiveBackTheirTokensHoweverTheyAreStored) {
  struct Case {
    const char* what;
    std::vector<int> cross;
    bool extras;
    int contiguousStart;
    double firstWeight = 0.25;  // the first token's weights; the others add 0.25 a token
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"one token", {7}, false, 7},
      {"a run from 0", {0, 1, 2, 3}, false, 0},
      {"a run from 5 with extras", {5, 6, 7}, true, 5},
      {"a hole", {0, 1, 3}, false, -1},
      {"a hole with extras", {2, 4, 5}, true, -1},
      {"repeated index", {4, 4, 5}, false, -1},
      {"descending", {3, 2, 1}, true, -1},
      {"a hole below 256", {0, 255}, false, -1},
      {"a hole up to 256", {3, 256}, true, -1},
      {"a hole below 65536", {65535, 7}, false, -1},
      {"a hole up to 65536", {1, 65536}, false, -1},
      {"a hole up to the largest index", {0, std::numeric_limits<int>::max()}, true, -1},
      {"a negative index", {-1, 5}, false, -1},
      {"weights between quanta", {0, 1}, true, 0, 0.1},
      {"weights of 2^32 quanta", {0, 1}, false, 0, 65536.0},
      {"the largest count of quanta", {0}, false, 0, 65536.0 - 1.0 / 65536.0},
      {"zero weights", {0, 2}, false, -1, 0.0},
      {"a negative zero", {0}, false, 0, -0.0},
      {"a negative weight", {0, 1}, false, 0, -0.25},
      {"not a number", {0}, true, 0, nan},
  };
  LineArena arena;
  for (const Case& c : cases) {
    std::vector<LineToken> tokens;
    for (std::size_t k = 0; k < c.cross.size(); ++k) {
      const int id = static_cast<int>(k);
      const double w = c.firstWeight + 0.25 * id;
      tokens.push_back({c.cross[k], 10 + id, c.extras && k % 2 == 0 ? 20 + id : -1, c.extras ? 30 + id : -1, w,
                        c.extras ? w + 0.5 : 0.0, c.extras ? w * 3 : 0.0});
    }
    const Line own(tokens);
    const LineRef placed = arena.Make(tokens);
    auto bits = [](double w) { return std::bit_cast<std::uint64_t>(w); };
    for (const Line* line : {&own, placed.get()}) {
      EXPECT_EQ(line->ContiguousCrossStart(), c.contiguousStart) << c.what;
      EXPECT_EQ(line->Tokens().ToVector(), tokens) << c.what;
      for (std::size_t k = 0; k < tokens.size(); ++k) {
        EXPECT_EQ(bits(line->ContentWeights()[k]), bits(tokens[k].WContent)) << c.what << " " << k;
        if (!c.extras) continue;
        EXPECT_EQ(bits(line->CommentWeights()[k]), bits(tokens[k].WComment)) << c.what << " " << k;
        EXPECT_EQ(bits(line->LinkWeights()[k]), bits(tokens[k].WLink)) << c.what << " " << k;
      }
      EXPECT_TRUE(std::ranges::equal(line->CrossIndexes(), c.cross)) << c.what;
      EXPECT_EQ(line->StorageBytes(), Line::StorageBytes(tokens)) << c.what;
    }
  }
}

// Content weights that are whole quanta below 2^40 are kept as 5-byte counts;
// any other weight keeps its line in doubles. Either way a weight reads back
// bit for bit, and a pairing cost is what the same weights give as doubles.
TEST(LineArena, ContentWeightsAreKeptAsCountsOfQuantaOnlyWhereExact) {
  struct Case {
    const char* what;
    double weight;
    bool inQuanta;
  };
  const double quantum = 1.0 / 65536.0;
  const std::vector<Case> cases = {
      {"zero", 0.0, true},
      {"the quantum", quantum, true},
      {"one", 1.0, true},
      {"2^32 quanta", 65536.0, true},
      {"the largest count", 16777216.0 - quantum, true},
      {"2^40 quanta", 16777216.0, false},
      {"half a quantum", quantum / 2, false},
      {"between quanta", 0.1, false},
      {"a negative zero", -0.0, false},
      {"the quantum below zero", -quantum, false},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
      {"infinity", std::numeric_limits<double>::infinity(), false},
  };
  auto bits = [](double w) { return std::bit_cast<std::uint64_t>(w); };
  auto same = [&](double x, double y) { return bits(x) == bits(y) || (std::isnan(x) && std::isnan(y)); };
  LineArena arena;
  for (const Case& c : cases) {
    // The case's weight beside whole quanta, at positions and by content.
    const std::vector<LineToken> tokens = {
        {0, 3, -1, -1, 0.5, 0, 0}, {1, 5, -1, -1, c.weight, 0, 0}, {2, 8, -1, -1, quantum, 0, 0}};
    const Line own(tokens);
    const LineRef placed = arena.Make(tokens);
    for (const Line* line : {&own, placed.get()}) {
      EXPECT_EQ(line->ContentWeights().InQuanta(), c.inQuanta) << c.what;
      for (std::size_t k = 0; k < tokens.size(); ++k)
        EXPECT_EQ(bits(line->ContentWeights()[k]), bits(tokens[k].WContent)) << c.what << " " << k;
    }
    // A line kept in doubles against one kept in counts, both ways round.
    const std::vector<LineToken> other = {
        {0, 3, -1, -1, 0.25, 0, 0}, {1, 5, -1, -1, 2 * quantum, 0, 0}, {2, 9, -1, -1, 1.0, 0, 0}};
    const Line counts(other);
    ASSERT_TRUE(counts.ContentWeights().InQuanta());
    for (const bool contentKeyed : {false, true}) {
      double agreed = 0;  // tokens 0 and 1 agree, in token order
      agreed += tokens[0].WContent + other[0].WContent;
      agreed += tokens[1].WContent + other[1].WContent;
      const double expected = own.Weight() + counts.Weight() - agreed;
      EXPECT_TRUE(same(ProductLineCostModel::DiffCost(own, counts, contentKeyed), expected)) << c.what;
      const double reversed = counts.Weight() + own.Weight() - agreed;
      EXPECT_TRUE(same(ProductLineCostModel::DiffCost(counts, own, contentKeyed), reversed)) << c.what;
      if (c.inQuanta) {
        EXPECT_EQ(bits(ProductLineCostModel::DiffCost(own, counts, contentKeyed, true)), bits(expected)) << c.what;
      }
    }
  }
}

// A line given ids that are its tokens' content ids in order reads them where
// they are, and keeps their owner alive; any other line keeps its own. Either
// way its tokens and pairing costs are those of a line of its own.
TEST(LineArena, LinesReadGivenContentIdsOnlyWhereTheyAreTheirOwn) {
  struct Case {
    const char* what;
    std::vector<int> cross;
    std::vector<int> ids;
    bool extras;
    double weight;
    bool shared;
  };
  auto given = std::make_shared<std::vector<int>>(std::vector<int>{4, 7, 7, 2, 9, 1, 3});
  const int* from = given->data() + 1;  // 7, 7, 2, 9, 1, 3
  const std::vector<Case> cases = {
      {"a run in order", {0, 1, 2}, {7, 7, 2}, false, 0.5, true},
      {"indexes with a hole", {0, 2, 300}, {7, 7, 2}, false, 0.5, true},
      {"weights in doubles", {0, 1, 2, 3}, {7, 7, 2, 9}, false, 0.1, true},
      {"one token", {5}, {7}, false, 65536.0, true},
      {"other ids", {0, 1, 2}, {7, 2, 7}, false, 0.5, false},
      {"the last id differs", {0, 1, 2}, {7, 7, 3}, false, 0.5, false},
      {"a comment", {0, 1, 2}, {7, 7, 2}, true, 0.5, false},
  };
  std::vector<std::vector<LineToken>> tokenLists;
  std::vector<LineRef> placed;
  {
    LineArena arena(given);
    for (const Case& c : cases) {
      std::vector<LineToken> tokens;
      for (std::size_t k = 0; k < c.ids.size(); ++k)
        tokens.push_back(
            {c.cross[k], c.ids[k], c.extras && k == 1 ? 5 : -1, -1, c.weight + 0.25 * k, c.extras ? 0.5 : 0.0, 0.0});
      placed.push_back(arena.Make(tokens, from));
      EXPECT_EQ(placed.back()->ContentIds().data() == from, c.shared) << c.what;
      EXPECT_EQ(placed.back()->StorageBytes() < Line::StorageBytes(tokens), c.shared && tokens.size() > 2) << c.what;
      tokenLists.push_back(std::move(tokens));
    }
  }
  // The lines alone keep the ids now.
  given.reset();
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Line own(tokenLists[n]);
    const Line& line = *placed[n];
    EXPECT_EQ(line.Tokens().ToVector(), tokenLists[n]) << cases[n].what;
    EXPECT_TRUE(std::ranges::equal(line.CrossIndexes(), cases[n].cross)) << cases[n].what;
    EXPECT_EQ(line.Weight(), own.Weight()) << cases[n].what;
    for (const bool contentKeyed : {false, true})
      EXPECT_EQ(ProductLineCostModel::DiffCost(line, *placed[0], contentKeyed),
                ProductLineCostModel::DiffCost(own, *placed[0], contentKeyed))
          << cases[n].what;
  }
}
