/*
 * Checks that trimming strips Unicode white space from one end or both and leaves inner spaces,
 * zero-width spaces and invalid bytes alone.
 */
#include "Ruvex.Core/Text/WhiteSpace.h"

#include <gtest/gtest.h>

namespace Ruvex::Core::Text {
namespace {

TEST(WhiteSpaceTests, TrimsUnicodeWhiteSpaceOnly) {
  const struct {
    const char* in;
    const char* start;
    const char* end;
  } cases[] = {
      {" \t\r\n x \u00A0", "x \u00A0", " \t\r\n x"},
      {"\u3000\u2028a\u200B", "a\u200B", "\u3000\u2028a\u200B"},  // U+200B is not white space
      {"\u0085\u1680", "", ""},
      {"", "", ""},
      {"\xFF ", "\xFF ", "\xFF"},  // invalid bytes are kept
  };
  // Input made of white space alone must come out empty from either side.
  for (const auto& c : cases) {
    EXPECT_EQ(TrimStart(c.in), c.start) << c.in;
    EXPECT_EQ(TrimEnd(c.in), c.end) << c.in;
  }
  EXPECT_EQ(Trim("\u2003 ab c\u205F"), "ab c");
}

}  // namespace
}  // namespace Ruvex::Core::Text
