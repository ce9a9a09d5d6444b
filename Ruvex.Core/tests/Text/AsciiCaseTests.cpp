/*
 * Checks case mapping and case-insensitive comparison limited to ASCII letters. Every other byte
 * must pass through unchanged, which keeps UTF-8 sequences whole and the results independent of
 * locale.
 */
#include "Ruvex.Core/Text/AsciiCase.h"

#include <gtest/gtest.h>

namespace Ruvex::Core::Text {
namespace {

TEST(AsciiCaseTests, MapsOnlyAsciiLetters) {
  const struct {
    const char* in;
    const char* lower;
  } cases[] = {
      {"", ""},
      {"AbC-xYz_09", "abc-xyz_09"},
      {"@[`{", "@[`{"},                                    // the bytes next to A-Z and a-z stay
      {"\xC3\x84pfel \xC3\xA4", "\xC3\x84pfel \xC3\xA4"},  // Ä and ä are not ASCII
      {"\xFF\x80Z", "\xFF\x80z"},
  };
  // Bytes from 0x80 up are negative where char is signed, so these inputs also cover range checks
  // on such values.
  for (const auto& c : cases) EXPECT_EQ(AsciiStrToLower(c.in), c.lower) << c.in;
  EXPECT_EQ(AsciiToUpper('q'), 'Q');
  EXPECT_EQ(AsciiToUpper('Q'), 'Q');
  EXPECT_EQ(AsciiToUpper('{'), '{');
  // 0xC3 is the lead byte of a two-byte UTF-8 character; changing it would break that character.
  EXPECT_EQ(AsciiToLower('\xC3'), '\xC3');
}

// Each row lists the expected result of all four comparisons. An empty part starts, ends and is
// contained in any text, but equals only an empty one.
TEST(AsciiCaseTests, MatchesIgnoringAsciiCase) {
  const struct {
    const char* text;
    const char* part;
    bool equals, starts, ends, contains;
  } cases[] = {
      {"", "", true, true, true, true},
      {"abc", "", false, true, true, true},
      {"", "a", false, false, false, false},
      {"Formulas/Section1.M", "formulas/", false, true, false, true},
      {"Formulas/Section1.M", ".m", false, false, true, true},
      {"HTTPS://host", "https://", false, true, false, true},
      {"TRUE", "true", true, true, true, true},
      {"xl/Diagrams/Data1.XML", "diagrams/data", false, false, false, true},
      {"ab", "abc", false, false, false, false},
      {"a[b", "A{B", false, false, false, false},  // '[' and '{' differ by 0x20 but are no letters
      {"\xC3\xA4", "\xC3\x84", false, false, false, false},
      {"Visibility:hidden", "visibility", false, true, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsIgnoreAsciiCase(c.text, c.part), c.equals) << c.text << " / " << c.part;
    // Equality is checked with the arguments swapped too, since it must be symmetric; the other
    // three are not.
    EXPECT_EQ(EqualsIgnoreAsciiCase(c.part, c.text), c.equals) << c.part << " / " << c.text;
    EXPECT_EQ(StartsWithIgnoreAsciiCase(c.text, c.part), c.starts) << c.text << " / " << c.part;
    EXPECT_EQ(EndsWithIgnoreAsciiCase(c.text, c.part), c.ends) << c.text << " / " << c.part;
    EXPECT_EQ(ContainsIgnoreAsciiCase(c.text, c.part), c.contains) << c.text << " / " << c.part;
  }
  // Evaluated at compile time, so the build fails if the function stops being constexpr.
  static_assert(StartsWithIgnoreAsciiCase("_XLFN.SINGLE(", "_xlfn."));
}

}  // namespace
}  // namespace Ruvex::Core::Text
