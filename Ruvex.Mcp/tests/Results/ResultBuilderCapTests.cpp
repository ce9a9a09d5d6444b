// The cut of the text report: the 4000-unit limit counted in UTF-16 units,
// the last line feed as the cut, never half a code point, the line break of
// the text's own kind.

#include <gtest/gtest.h>

#include <string>

#include "Ruvex.Mcp/Results/ResultBuilder.h"

namespace Ruvex::Mcp::Results {
namespace {

const std::string kNote(ResultBuilder::Continuation);

std::string Xs(std::size_t count) { return std::string(count, 'x'); }

struct CapCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(ResultBuilderCap, CutsAtTheLimitAsTheTableSays) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const std::string kana = "\xE3\x81\x82";       // one unit, three bytes
  const CapCase cases[] = {
      {"empty", "", ""},
      {"4000 stays whole", Xs(4000), Xs(4000)},
      {"4000 kana stay whole",
       [&] {
         std::string s;
         for (int i = 0; i < 4000; ++i) s += kana;
         return s;
       }(),
       [&] {
         std::string s;
         for (int i = 0; i < 4000; ++i) s += kana;
         return s;
       }()},
      {"4001 without line feed", Xs(4001), Xs(4000) + "\n" + kNote},
      {"line feed at 3999 of 4001", Xs(3999) + "\n" + "y", Xs(3999) + "\n" + kNote},
      {"last line feed within the limit wins", "ab\ncd\n" + Xs(4000), "ab\ncd\n" + kNote},
      {"line feed beyond the limit is not used", Xs(4000) + "\nz", Xs(4000) + "\n" + kNote},
      {"CRLF anywhere makes the break CRLF", Xs(4500) + "\r\nz", Xs(4000) + "\r\n" + kNote},
      {"emoji across unit 4000 is left out whole", Xs(3999) + emoji + "z", Xs(3999) + "\n" + kNote},
      {"emoji ending at unit 4000 stays", Xs(3998) + emoji + "z", Xs(3998) + emoji + "\n" + kNote},
      {"emoji that makes 4001 units", Xs(3999) + emoji, Xs(3999) + "\n" + kNote},
  };
  for (const CapCase& c : cases) EXPECT_EQ(ResultBuilder::Cap(c.text), c.expected) << c.name;
}

TEST(ResultBuilderCap, CapIsIdempotentOnItsOwnOutputOfShortTexts) {
  // A text within the limit, CRLF lines included, comes back byte for byte.
  const std::string text = "Sheet1\r\n  A1: 1 -> 2\r\n";
  EXPECT_EQ(ResultBuilder::Cap(text), text);
}

}  // namespace
}  // namespace Ruvex::Mcp::Results
