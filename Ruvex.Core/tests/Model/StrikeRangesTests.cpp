/*
 * Checks the strike notation, a comma-separated list of start-end pairs with the end exclusive.
 * Normalize builds it from raw ranges, Parse reads it back, and Decorate uses it to wrap the
 * struck parts of a text in tildes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/StrikeRanges.h"

using namespace Ruvex::Core::Model;
using Ranges = std::vector<StrikeRanges::Range>;

// In the first case -2 to 3 is clamped to 0-3 and joins 3-4, which it touches, while 20-30 lies
// beyond length 10 and is dropped. If nothing remains, the result is nullopt and not an empty
// string.
TEST(StrikeRanges, NormalizeClampsSortsAndMerges) {
  struct Case {
    Ranges ranges;
    int length;
    std::optional<std::string> expected;
  } cases[] = {
      {{{5, 9}, {-2, 3}, {3, 4}, {20, 30}}, 10, "0-4,5-9"},
      {{{5, 9}, {-2, 3}, {3, 4}, {20, 30}}, 0, std::nullopt},
      {{{0, 3}, {3, 5}}, 10, "0-5"},
      {{{4, 6}, {0, 2}, {1, 3}}, 10, "0-3,4-6"},
      {{{3, 3}, {12, 15}, {-5, 0}}, 10, std::nullopt},
      {{}, 10, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(StrikeRanges::Normalize(c.ranges, c.length), c.expected);
  EXPECT_EQ(StrikeRanges::Whole(4), "0-4");
  EXPECT_EQ(StrikeRanges::Whole(0), std::nullopt);
}

TEST(StrikeRanges, ParseKeepsWellFormedItemsInTextOrder) {
  // Reversed, non-numeric and half-open items are skipped one by one without losing the valid 2-5.
  EXPECT_EQ(StrikeRanges::Parse("3-1,x-2,-4,2-5"), (Ranges{{2, 5}}));
  EXPECT_EQ(StrikeRanges::Parse("5-9, 0-2 ,1-30"), (Ranges{{5, 9}, {0, 2}, {1, 30}}));
  EXPECT_TRUE(StrikeRanges::Parse("").empty());
  // The last item has the right form, but its numbers do not fit an int.
  EXPECT_TRUE(StrikeRanges::Parse(",,1,2-,99999999999-100000000000").empty());
}

// Ranges are applied in the order given, so in "3-4,0-1" the second one, lying before text already
// written, is ignored.
TEST(StrikeRanges, DecorateWrapsStruckRangesInUtf16Units) {
  const std::string face = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    std::string text, strikes, expected;
  } cases[] = {
      {"abcdef", "1-3", "a~~bc~~def"},
      {"abc", "0-10", "~~abc~~"},
      {"abcdef", "3-4,0-1", "abc~~d~~ef"},
      {"abc", "", "abc"},
      {"abc", "5-9", "abc"},
      {"x" + face + "y", "1-3", "x~~" + face + "~~y"},
      {"日本語", "2-3", "日本~~語~~"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrikeRanges::Decorate(c.text, c.strikes), c.expected) << c.strikes;
}
