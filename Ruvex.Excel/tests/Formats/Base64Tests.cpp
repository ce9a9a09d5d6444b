/*
 * Checks Base64::Decode against inputs with known bytes, and against malformed texts that must
 * raise FormatException.
 */
#include "Ruvex.Excel/Formats/Base64.h"

#include <gtest/gtest.h>

#include "Ruvex.Core/Common/FormatException.h"

namespace Ruvex::Excel::Formats {
namespace {

TEST(Base64Tests, DecodesWholeGroupsIgnoringWhiteSpace) {
  const struct {
    const char* in;
    // A std::string because expected bytes may include NUL: the AAEC/w== case passes its length,
    // 4, or the literal would end at once.
    std::string out;
  } cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9v YmE=", "fooba"},
      {"\r\n  Zm9vYmFy\t\n", "foobar"},
      {"AAEC/w==", std::string("\x00\x01\x02\xFF", 4)},
      {"+/+/", "\xFB\xFF\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64::Decode(c.in), c.out) << c.in;
}

// Covers short, misplaced and excess padding, text after padding, foreign characters and a
// dangling fifth character.
TEST(Base64Tests, RefusesMalformedText) {
  for (const char* bad : {"Zg", "Zg=", "Z===", "=Zg=", "Zg==Zg==", "Zm9v!", "Zm9v-_==", "Zg=a", "Zm9vY"})
    EXPECT_THROW(Base64::Decode(bad), Core::Common::FormatException) << bad;
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
