/*
 * Checks that StrJoin puts the separator between neighbouring items only, and that it accepts
 * several kinds of ranges and text types.
 */
#include "Ruvex.Core/Text/StrJoin.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace Ruvex::Core::Text {
namespace {

// The separator count is one less than the item count, so two empty items joined by a bar give
// just the bar.
TEST(StrJoinTests, PutsTheSeparatorBetweenEachTwoItems) {
  const struct {
    std::vector<std::string> items;
    const char* separator;
    const char* joined;
  } cases[] = {
      {{}, ", ", ""},
      {{"a"}, ", ", "a"},
      {{"a", "b", "c"}, ", ", "a, b, c"},
      {{"", "b"}, ", ", ", b"},  // empty items keep their separators
      {{"a", ""}, "', '", "a', '"},
      {{"", ""}, "|", "|"},
      {{"シート1", "シート2"}, "・", "シート1・シート2"},
      {{"x", "y"}, "", "xy"},
      {{"a", "b"}, " か ", "a か b"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrJoin(c.items, c.separator), c.joined) << c.joined;
}

TEST(StrJoinTests, TakesAnyRangeOfTexts) {
  // A constexpr array of views and a plain array of C strings show that neither a vector nor
  // std::string is required.
  constexpr std::array<std::string_view, 3> views = {"x", "y", "z"};
  EXPECT_EQ(StrJoin(views, "/"), "x/y/z");
  const char* const words[] = {"one", "two"};
  EXPECT_EQ(StrJoin(words, " "), "one two");
}

}  // namespace
}  // namespace Ruvex::Core::Text
