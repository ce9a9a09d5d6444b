// The key index of a line list against a plain scan of its token parts: ids
// dense enough to be counted, and sparse ids with keys narrow enough to be
// packed or too wide for that.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <tuple>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/LineKeyIndex.h"

using namespace Ruvex::Core::Comparison;

namespace {

LineList RandomKeyIndexLines(std::mt19937& random, int count, bool extras, int idStep, int crossStep = 1,
                             int contentIds = 5) {
  LineList lines;
  for (int i = 0; i < count; ++i) {
    std::vector<LineToken> tokens;
    for (int c = 0; c < 6; ++c) {
      if (random() % 3 == 0) continue;
      LineToken token;
      token.CrossIndex = c * crossStep;
      // Beyond five ids, every other token still takes one of five: long buckets among short ones.
      const unsigned ids = contentIds > 5 && random() % 2 ? 5 : static_cast<unsigned>(contentIds);
      token.ContentId = static_cast<int>(random() % ids) * idStep;
      token.WContent = 1;
      if (extras && random() % 2) token.CommentId = static_cast<int>(random() % 3), token.WComment = 0.5;
      if (extras && random() % 3 == 0) token.LinkId = static_cast<int>(random() % 2), token.WLink = 0.25;
      tokens.push_back(token);
    }
    lines.push_back(std::make_shared<const Line>(tokens));
  }
  return lines;
}

// Every (part, id, position) of the lines and the places holding it, in line order.
using ScanKey = std::tuple<int, int, int>;
std::map<ScanKey, std::vector<std::pair<std::uint32_t, std::uint32_t>>> ScanParts(const LineList& lines,
                                                                                  bool contentKeyed) {
  std::map<ScanKey, std::vector<std::pair<std::uint32_t, std::uint32_t>>> parts;
  for (std::uint32_t i = 0; i < lines.size(); ++i) {
    const Line& line = *lines[i];
    for (std::uint32_t k = 0; k < line.Size(); ++k) {
      if (contentKeyed) {
        parts[{3, line.ContentIds()[k], 0}].push_back({i, k});
        continue;
      }
      parts[{0, line.ContentIds()[k], line.CrossIndexes()[k]}].push_back({i, k});
      if (line.HasExtras() && line.CommentIds()[k] >= 0)
        parts[{1, line.CommentIds()[k], line.CrossIndexes()[k]}].push_back({i, k});
      if (line.HasExtras() && line.LinkIds()[k] >= 0)
        parts[{2, line.LinkIds()[k], line.CrossIndexes()[k]}].push_back({i, k});
    }
  }
  return parts;
}

// What each part's key becomes once the two indexes are joined, from their keys before.
std::vector<std::vector<std::int32_t>> ExpectedJoin(const LineKeyIndex& own, const LineKeyIndex& other,
                                                    const LineList& lines) {
  const auto ownKeys = own.Keys(), otherKeys = other.Keys();
  std::vector<std::vector<std::int32_t>> joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    joined.emplace_back();
    for (const std::uint32_t k : own.KeysOfLine(i)) {
      const auto there = std::lower_bound(otherKeys.begin(), otherKeys.end(), ownKeys[k]);
      joined.back().push_back(
          there != otherKeys.end() && *there == ownKeys[k] ? static_cast<std::int32_t>(there - otherKeys.begin()) : -1);
    }
  }
  return joined;
}

// What an index answers of each of its keys (its places, where it keeps
// them, and its first and last line), taken before the join.
struct KeyAnswers {
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> places;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
};
KeyAnswers AnswersOf(const LineKeyIndex& index, bool keepsPlaces) {
  KeyAnswers answers;
  for (std::size_t key = 0; key < index.KeyCount(); ++key) {
    answers.lines.emplace_back(index.FirstLine(key), index.LastLine(key));
    if (!keepsPlaces) continue;
    answers.places.emplace_back();
    for (const auto& place : index.PlacesOf(key)) answers.places.back().emplace_back(place.Line, place.Token);
  }
  return answers;
}

// Once joined, each part of `own` leads to the key of `other` that a lookup
// of the keys found (`expected`, or -1), which answers as before the join.
void ExpectJoinedLeadTo(const LineKeyIndex& own, const LineKeyIndex& other, const LineList& lines,
                        const std::vector<std::vector<std::int32_t>>& expected, const KeyAnswers& before) {
  std::vector<bool> placesSeen(before.places.size());  // a key's places are compared once
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto joined = own.JoinedOfLine(i);
    ASSERT_EQ(joined.size(), expected[i].size()) << i;
    for (std::size_t p = 0; p < joined.size(); ++p) {
      const std::int32_t key = expected[i][p];
      ASSERT_EQ(joined[p] < 0, key < 0) << i << ' ' << p;
      if (key < 0) continue;
      const auto k = static_cast<std::size_t>(key);
      ASSERT_EQ(other.FirstLineOfJoined(joined[p]), before.lines[k].first) << i << ' ' << p;
      ASSERT_EQ(other.LastLineOfJoined(joined[p]), before.lines[k].second) << i << ' ' << p;
      if (before.places.empty() || placesSeen[k]) continue;
      placesSeen[k] = true;
      ASSERT_TRUE(std::ranges::equal(
          other.PlacesOfJoined(joined[p]), before.places[k],
          [](const LineKeyIndex::Place& x, const auto& y) { return x.Line == y.first && x.Token == y.second; }))
          << i << ' ' << p;
    }
  }
}

// Each key of the index, in the scan's order, has the scan's first and last
// line, and with `withPlaces` its places too.
void ExpectKeysAsScanned(const LineKeyIndex& index, const decltype(ScanParts({}, false))& scan, bool withPlaces) {
  std::size_t key = 0;
  for (const auto& [_, places] : scan) {
    if (withPlaces) {
      ASSERT_TRUE(std::ranges::equal(index.PlacesOf(key), places, [](const LineKeyIndex::Place& x, const auto& y) {
        return x.Line == y.first && x.Token == y.second;
      })) << key;
    }
    ASSERT_EQ(index.FirstLine(key), places.front().first) << key;
    ASSERT_EQ(index.LastLine(key), places.back().first) << key;
    ++key;
  }
}

}  // namespace

TEST(LineKeyIndex, PlacesOfEveryKeyMatchAPlainScan) {
  std::mt19937 random(7);
  for (int round = 0; round < 10; ++round) {
    // Sparse ids are sorted (large lists by radix); the wide ids do not fit a packed key.
    // The last rounds hold fewer parts than the fill looks ahead.
    const int count = round >= 8 ? 3 : round % 2 ? 40 : 20000;
    const bool sparse = round >= 4 && round < 8;
    const LineList lines = RandomKeyIndexLines(random, count, round % 3 != 0, sparse ? 1 << 22 : 1);
    for (const bool contentKeyed : {false, true})
      for (const int idBits : {sparse ? 25 : 3, 40}) {
        const LineKeyIndex index(lines, contentKeyed, idBits, 3);
        // Keeping each key's first and last line only must answer those alike.
        const LineKeyIndex edges(lines, contentKeyed, idBits, 3, nullptr, LineKeyIndex::Kept::FirstAndLastLines);
        const auto scan = ScanParts(lines, contentKeyed);
        ASSERT_EQ(index.KeyCount(), scan.size()) << round;
        ASSERT_EQ(edges.KeyCount(), scan.size()) << round;
        ASSERT_TRUE(std::ranges::equal(index.Keys(), edges.Keys())) << round;
        std::size_t key = 0;
        for (const auto& [_, places] : scan) {  // map order is the keys' order
          const auto found = index.PlacesOf(key);
          ASSERT_EQ(found.size(), places.size()) << round;
          for (std::size_t p = 0; p < places.size(); ++p) {
            ASSERT_EQ(found[p].Line, places[p].first);
            ASSERT_EQ(found[p].Token, places[p].second);
          }
          for (const LineKeyIndex* either : {&index, &edges}) {
            ASSERT_EQ(either->FirstLine(key), places.front().first) << round;
            ASSERT_EQ(either->LastLine(key), places.back().first) << round;
          }
          ++key;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
          ASSERT_TRUE(std::ranges::equal(index.KeysOfLine(i), edges.KeysOfLine(i))) << round;
          ASSERT_TRUE(std::ranges::equal(index.TokensOfLine(i), edges.TokensOfLine(i))) << round;
          ASSERT_TRUE(std::ranges::equal(index.PartsOfLine(i), edges.PartsOfLine(i))) << round;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
          const auto keys = index.KeysOfLine(i), tokens = index.TokensOfLine(i);
          for (std::size_t p = 0; p < keys.size(); ++p) {
            const auto places = index.PlacesOf(keys[p]);
            const bool listed = std::binary_search(places.begin(), places.end(),
                                                   LineKeyIndex::Place{static_cast<std::uint32_t>(i), tokens[p]},
                                                   [](const LineKeyIndex::Place& x, const LineKeyIndex::Place& y) {
                                                     return std::pair(x.Line, x.Token) < std::pair(y.Line, y.Token);
                                                   });
            ASSERT_TRUE(listed) << round;
          }
        }
      }
  }
}

// Long lists are filled in pieces side by side: the index must be the one a
// single walk makes, key for key and place for place.
TEST(LineKeyIndex, PiecesSideBySideMakeTheIndexOfOneWalk) {
  std::mt19937 random(11);
  const LineList lines = RandomKeyIndexLines(random, 80000, true, 1);
  for (const bool contentKeyed : {false, true}) {
    auto build = [&](int processors) {
      Ruvex::Core::Common::ProcessorCount::Override count(processors);
      return LineKeyIndex(lines, contentKeyed, 3, 3);
    };
    const LineKeyIndex one = build(1), several = build(4);
    ASSERT_GE(one.Keys().size(), 1u);
    ASSERT_TRUE(std::ranges::equal(one.Keys(), several.Keys())) << contentKeyed;
    for (std::size_t key = 0; key < one.KeyCount(); ++key) {
      const auto x = one.PlacesOf(key), y = several.PlacesOf(key);
      ASSERT_TRUE(std::ranges::equal(x, y, [](const auto& p, const auto& q) {
        return p.Line == q.Line && p.Token == q.Token;
      })) << key;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_TRUE(std::ranges::equal(one.KeysOfLine(i), several.KeysOfLine(i))) << i;
      ASSERT_TRUE(std::ranges::equal(one.TokensOfLine(i), several.TokensOfLine(i))) << i;
      ASSERT_TRUE(std::ranges::equal(one.PartsOfLine(i), several.PartsOfLine(i))) << i;
    }
  }
}

// Content ids about as many as the parts (distinct texts) take too many
// counters for more than two pieces of lines, or (more ids than parts) for
// more than one: such lists are placed in one walk or two, then their
// buckets put in order and their keys found side by side, which must make the
// index of one processor, alone or as the second of two indexes sharing
// their working memory.
TEST(LineKeyIndex, BucketRunsSideBySideMakeTheIndexOfOneProcessor) {
  struct Case {
    bool extras;
    bool contentKeyed;
    int contentIds;
  };
  const Case cases[] = {
      {false, true, 300000},   // nearly every token its own id
      {true, true, 300000},    // comments and links are not keys of their own
      {true, false, 400000},   // three parts a token, positions beside the ids
      {false, false, 300000},  // one part a token, keyed by position
      // Fewer ids than parts: placed in two pieces of lines.
      {false, true, 200000},
      {false, false, 200000},
      {true, false, 150000},
  };
  std::mt19937 random(13);
  for (const Case& c : cases) {
    const LineList first = RandomKeyIndexLines(random, 60000, c.extras, 1, 1, c.contentIds);
    const LineList lines = RandomKeyIndexLines(random, 72000, c.extras, 1, 1, c.contentIds);
    const int idBits = LineKeyIndex::BitsFor(c.contentIds);
    auto build = [&](int processors, LineKeyIndex::Kept kept, bool second) {
      Ruvex::Core::Common::ProcessorCount::Override count(processors);
      if (!second) return LineKeyIndex(lines, c.contentKeyed, idBits, 3, nullptr, kept);
      LineKeyIndex::SortBuffers buffers;
      const LineKeyIndex before(first, c.contentKeyed, idBits, 3, &buffers, LineKeyIndex::Kept::FirstAndLastLines);
      return LineKeyIndex(lines, c.contentKeyed, idBits, 3, &buffers, kept);
    };
    // Five runs: bounds that do not divide the buckets evenly.
    const LineKeyIndex one = build(1, LineKeyIndex::Kept::Places, false);
    const LineKeyIndex several = build(5, LineKeyIndex::Kept::Places, false);
    const LineKeyIndex next = build(5, LineKeyIndex::Kept::Places, true);
    const LineKeyIndex edges = build(5, LineKeyIndex::Kept::FirstAndLastLines, false);
    ASSERT_GE(one.KeyCount(), 1u);
    for (const LineKeyIndex* other : {&several, &next, &edges})
      ASSERT_TRUE(std::ranges::equal(one.Keys(), other->Keys())) << c.contentIds;
    for (std::size_t key = 0; key < one.KeyCount(); ++key) {
      const auto x = one.PlacesOf(key);
      for (const LineKeyIndex* other : {&several, &next})
        ASSERT_TRUE(std::ranges::equal(x, other->PlacesOf(key), [](const auto& p, const auto& q) {
          return p.Line == q.Line && p.Token == q.Token;
        })) << key;
      ASSERT_EQ(edges.FirstLine(key), x.front().Line) << key;
      ASSERT_EQ(edges.LastLine(key), x.back().Line) << key;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
      for (const LineKeyIndex* other : {&several, &next, &edges}) {
        ASSERT_TRUE(std::ranges::equal(one.KeysOfLine(i), other->KeysOfLine(i))) << i;
        ASSERT_TRUE(std::ranges::equal(one.TokensOfLine(i), other->TokensOfLine(i))) << i;
        ASSERT_TRUE(std::ranges::equal(one.PartsOfLine(i), other->PartsOfLine(i))) << i;
      }
  }
}

// Indexes built one after the other hand on their working memory (the first
// one's places, a position array becoming the keys' array): each must still
// be the index of its own lines, whether the next list is shorter or longer,
// filled by counting or sorted, its positions few or far apart.
TEST(LineKeyIndex, IndexesBuiltOneAfterAnotherMatchAPlainScan) {
  struct Case {
    int countA, countB, idStepB, crossStep;
    bool extras;
  };
  const Case cases[] = {
      {20000, 20000, 1, 1, false},      {20000, 30000, 1, 1, true},       {30000, 5000, 1, 1, true},
      {20000, 20000, 1, 1 << 12, true}, {3000, 3000, 1, 1 << 16, false},  {200, 300, 1, 1 << 16, true},
      {300, 200, 1, 1, true},           {20000, 20000, 1 << 22, 1, true},
  };
  std::mt19937 random(13);
  for (const Case& c : cases)
    for (const bool contentKeyed : {false, true})
      for (const int processors : {1, 4}) {
        Ruvex::Core::Common::ProcessorCount::Override count(processors);
        const LineList a = RandomKeyIndexLines(random, c.countA, c.extras, 1, c.crossStep);
        const LineList b = RandomKeyIndexLines(random, c.countB, c.extras, c.idStepB, c.crossStep);
        const int idBits = c.idStepB > 1 ? 25 : 3, crossBits = LineKeyIndex::BitsFor(5LL * c.crossStep);
        LineKeyIndex::SortBuffers buffers;
        LineKeyIndex first(a, contentKeyed, idBits, crossBits, &buffers, LineKeyIndex::Kept::FirstAndLastLines);
        // The first index's keys, given back while the next is built, are made again alike.
        const auto keysOfFirst = first.Keys();
        first.GiveKeysBack();
        const LineKeyIndex next(b, contentKeyed, idBits, crossBits, &buffers);
        first.TakeKeysBack(a);
        ASSERT_EQ(first.Keys(), keysOfFirst) << c.countB << ' ' << contentKeyed;
        for (const auto& [index, lines] :
             {std::pair{static_cast<const LineKeyIndex*>(&first), &a}, std::pair{&next, &b}}) {
          const auto scan = ScanParts(*lines, contentKeyed);
          ASSERT_EQ(index->KeyCount(), scan.size()) << c.countB << ' ' << contentKeyed;
          ASSERT_NO_FATAL_FAILURE(ExpectKeysAsScanned(*index, scan, index == &next));
          // Each part's key holds the part: its line among the key's lines.
          for (std::size_t i = 0; i < lines->size(); ++i)
            for (const std::uint32_t k : index->KeysOfLine(i))
              ASSERT_TRUE(index->FirstLine(k) <= i && i <= index->LastLine(k)) << i;
        }
      }
}

// Keys are kept in 4 bytes while their bits fit, in 8 beyond: either way two
// joined indexes must answer alike, at the edge of 32 bits and past it.
TEST(LineKeyIndex, KeysOfFourAndOfEightBytesJoinAlike) {
  struct Case {
    int crossBits;
    int idBitsNarrow, idBitsWide;  // 32 bits of key, then 33 and more
    int idStep;                    // sparse ids are sorted, dense ones counted
  };
  const Case cases[] = {{3, 27, 28, 1 << 22}, {3, 27, 40, 1 << 8}, {17, 13, 14, 1 << 8}};
  std::mt19937 random(17);
  for (const Case& c : cases) {
    // Ids up to 4 x idStep and positions up to 5 << (crossBits - 3) fit either width.
    const int crossStep = 1 << (c.crossBits - 3);
    const LineList a = RandomKeyIndexLines(random, 3000, true, c.idStep, crossStep);
    const LineList b = RandomKeyIndexLines(random, 2000, true, c.idStep, crossStep);
    for (const bool contentKeyed : {false, true}) {
      struct Joined {
        std::unique_ptr<LineKeyIndex> first, next;
        KeyAnswers firstBefore, nextBefore;
        std::vector<std::vector<std::int32_t>> expectedA, expectedB;
      };
      auto joined = [&](int idBits) {
        LineKeyIndex::SortBuffers buffers;
        Joined both;
        both.first = std::make_unique<LineKeyIndex>(a, contentKeyed, idBits, c.crossBits, &buffers,
                                                    LineKeyIndex::Kept::FirstAndLastLines);
        both.next = std::make_unique<LineKeyIndex>(b, contentKeyed, idBits, c.crossBits, &buffers);
        both.firstBefore = AnswersOf(*both.first, false), both.nextBefore = AnswersOf(*both.next, true);
        both.expectedA = ExpectedJoin(*both.first, *both.next, a);
        both.expectedB = ExpectedJoin(*both.next, *both.first, b);
        LineKeyIndex::JoinBoth(*both.first, *both.next);
        return both;
      };
      const Joined narrow = joined(c.idBitsNarrow), wide = joined(c.idBitsWide);
      ASSERT_GT(narrow.next->KeyCount(), 1u);
      for (const Joined* both : {&narrow, &wide}) {
        ASSERT_EQ(both->firstBefore.lines, narrow.firstBefore.lines) << c.idBitsWide << ' ' << contentKeyed;
        ASSERT_EQ(both->nextBefore.places, narrow.nextBefore.places) << c.idBitsWide << ' ' << contentKeyed;
        ASSERT_EQ(both->expectedA, narrow.expectedA) << c.idBitsWide << ' ' << contentKeyed;
        ASSERT_EQ(both->expectedB, narrow.expectedB) << c.idBitsWide << ' ' << contentKeyed;
        ASSERT_NO_FATAL_FAILURE(ExpectJoinedLeadTo(*both->first, *both->next, a, both->expectedA, both->nextBefore));
        ASSERT_NO_FATAL_FAILURE(ExpectJoinedLeadTo(*both->next, *both->first, b, both->expectedB, both->firstBefore));
      }
    }
  }
}

// A place takes 4 bytes where the list's lines and its longest line's tokens
// fit 32 bits together, 8 beyond: either way (filled by counting or sorted,
// on one processor or several) the places are those of a plain scan, and two
// joined indexes lead each part to its key among the other's keys.
TEST(LineKeyIndex, PlacesOfFourAndOfEightBytesAndTheirJoinMatchAPlainScan) {
  struct Case {
    int lines, longTokens, idStep;
    std::size_t wordsPerPlace;
  };
  const Case cases[] = {
      {300, 1000, 1, 1},            // a line of more tokens than a byte counts
      {300, 1000, 1 << 20, 1},      // sparse ids: sorted
      {65537, 131072, 1, 2},        // lines and tokens past 32 bits
      {65537, 131072, 1 << 14, 2},  // the same, sorted
  };
  std::mt19937 random(19);
  // Short lines of few ids, one long line in the middle of as many ids.
  auto linesOf = [&](const Case& c) {
    LineList lines;
    for (int i = 0; i < c.lines; ++i) {
      std::vector<LineToken> tokens;
      const int size = i == c.lines / 2 ? c.longTokens : 3;
      for (int k = 0; k < size; ++k) {
        LineToken token;
        token.CrossIndex = k;
        token.ContentId = (size > 3 ? k % 500 : static_cast<int>(random() % 7)) * c.idStep;
        token.WContent = 1;
        tokens.push_back(token);
      }
      lines.push_back(std::make_shared<const Line>(tokens));
    }
    return lines;
  };
  for (const Case& c : cases) {
    const LineList a = linesOf(c), b = linesOf(c);
    const int idBits = LineKeyIndex::BitsFor(500LL * c.idStep), crossBits = LineKeyIndex::BitsFor(c.longTokens);
    for (const bool contentKeyed : {false, true})
      for (const int processors : {1, 4}) {
        Ruvex::Core::Common::ProcessorCount::Override count(processors);
        LineKeyIndex::SortBuffers buffers;
        LineKeyIndex first(a, contentKeyed, idBits, crossBits, &buffers, LineKeyIndex::Kept::FirstAndLastLines);
        LineKeyIndex next(b, contentKeyed, idBits, crossBits, &buffers);
        ASSERT_EQ(next.WordsPerPlace(), c.wordsPerPlace) << c.lines;
        const auto scan = ScanParts(b, contentKeyed);
        ASSERT_EQ(next.KeyCount(), scan.size()) << c.lines << ' ' << contentKeyed;
        ASSERT_NO_FATAL_FAILURE(ExpectKeysAsScanned(next, scan, true));
        const auto joinedA = ExpectedJoin(first, next, a), joinedB = ExpectedJoin(next, first, b);
        const KeyAnswers firstBefore = AnswersOf(first, false), nextBefore = AnswersOf(next, true);
        LineKeyIndex::JoinBoth(first, next);
        ASSERT_NO_FATAL_FAILURE(ExpectJoinedLeadTo(first, next, a, joinedA, nextBefore));
        ASSERT_NO_FATAL_FAILURE(ExpectJoinedLeadTo(next, first, b, joinedB, firstBefore));
      }
  }
}

// Where most keys have one place (distinct texts), a key's one place, or its
// one line, is kept in the key's own slot and the other keys' in runs: keys
// of one place beside keys of many, and keys of several places on one line,
// must still give the places of a plain scan, on one processor or several,
// whether the places fit that slot (up to 31 bits), take all 32 bits of a
// word, or two words.
TEST(LineKeyIndex, KeysOfOnePlaceBesideKeysOfManyMatchAPlainScan) {
  struct Case {
    int lines, tokens, longTokens, idStep;
    std::size_t wordsPerPlace;
  };
  const Case cases[] = {
      {4000, 6, 0, 1, 1},        // counted
      {4000, 6, 0, 1 << 8, 1},   // sparse ids: sorted
      {44000, 6, 0, 1, 1},       // counted, long enough to be walked in ranges side by side
      {65536, 1, 32768, 1, 1},   // a place of 31 bits: the last lines' reach the slot's top free bit
      {65537, 1, 32768, 1, 1},   // a place of all 32 bits
      {65537, 1, 131072, 1, 2},  // two words a place
  };
  std::mt19937 random(23);
  // Short lines (and one long line in the middle): most tokens of a fresh id, some
  // of five ids every line shares, some repeating the token before on its line.
  auto linesOf = [&](const Case& c) {
    LineList lines;
    int fresh = 5;
    for (int i = 0; i < c.lines; ++i) {
      std::vector<LineToken> tokens;
      const int size = c.longTokens > 0 && i == c.lines / 2 ? c.longTokens : c.tokens;
      for (int k = 0; k < size; ++k) {
        LineToken token;
        token.CrossIndex = k;
        const unsigned draw = random() % 8;
        token.ContentId = draw == 0            ? static_cast<int>(random() % 5)
                          : draw == 1 && k > 0 ? tokens.back().ContentId / c.idStep
                                               : fresh++;
        token.ContentId *= c.idStep;
        token.WContent = 1;
        tokens.push_back(token);
      }
      lines.push_back(std::make_shared<const Line>(tokens));
    }
    return std::pair{lines, fresh};
  };
  for (const Case& c : cases) {
    const auto [a, freshA] = linesOf(c);
    const auto [b, freshB] = linesOf(c);
    const int idBits = LineKeyIndex::BitsFor(static_cast<long long>(std::max(freshA, freshB)) * c.idStep);
    const int crossBits = LineKeyIndex::BitsFor(std::max(c.longTokens, 6));
    for (const bool contentKeyed : {false, true}) {
      const auto scanA = ScanParts(a, contentKeyed), scanB = ScanParts(b, contentKeyed);
      for (const int processors : {1, 4}) {
        Ruvex::Core::Common::ProcessorCount::Override count(processors);
        LineKeyIndex::SortBuffers buffers;
        LineKeyIndex first(a, contentKeyed, idBits, crossBits, &buffers, LineKeyIndex::Kept::FirstAndLastLines);
        const auto keysOfFirst = first.Keys();
        first.GiveKeysBack();
        LineKeyIndex next(b, contentKeyed, idBits, crossBits, &buffers);
        first.TakeKeysBack(a);
        ASSERT_EQ(first.Keys(), keysOfFirst) << c.lines << ' ' << contentKeyed;
        ASSERT_EQ(next.WordsPerPlace(), c.wordsPerPlace) << c.lines;
        ASSERT_EQ(first.KeyCount(), scanA.size()) << c.lines << ' ' << contentKeyed;
        ASSERT_EQ(next.KeyCount(), scanB.size()) << c.lines << ' ' << contentKeyed;
        ASSERT_NO_FATAL_FAILURE(ExpectKeysAsScanned(first, scanA, false));
        ASSERT_NO_FATAL_FAILURE(ExpectKeysAsScanned(next, scanB, true));
        // Each part's key holds the part.
        for (const auto& [index, lines] : {std::pair{&first, &a}, std::pair{&next, &b}})
          for (std::size_t i = 0; i < lines->size(); ++i)
            for (const std::uint32_t k : index->KeysOfLine(i))
              ASSERT_TRUE(index->FirstLine(k) <= i && i <= index->LastLine(k)) << i;
        const auto joinedA = ExpectedJoin(first, next, a), joinedB = ExpectedJoin(next, first, b);
        const KeyAnswers firstBefore = AnswersOf(first, false), nextBefore = AnswersOf(next, true);
        LineKeyIndex::JoinBoth(first, next);
        ASSERT_NO_FATAL_FAILURE(ExpectJoinedLeadTo(first, next, a, joinedA, nextBefore));
        ASSERT_NO_FATAL_FAILURE(ExpectJoinedLeadTo(next, first, b, joinedB, firstBefore));
      }
    }
  }
}
