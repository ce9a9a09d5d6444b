/*
 * Checks the conversion between zero-based row and column numbers and A1 addresses, in both
 * directions and at the limits. Column letters count in base 26 without a zero digit, so "Z" (25)
 * is followed by "AA" (26). Parse reports failure by exception and TryParse by its return value,
 * and both are run on the same texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Model/A1.h"

using namespace Ruvex::Core::Model;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Common::ArgumentOutOfRangeException;
using Ruvex::Core::Common::FormatException;

namespace {
// Returns a marker text when nothing is thrown, so a missing error shows up as a mismatch.
// Exceptions of other types pass through and fail the test.
template <class F>
std::string FormatMessageOf(F&& f) {
  try {
    f();
  } catch (const FormatException& e) {
    return e.what();
  }
  return "<no format error>";
}
}  // namespace

// "XFD" is 24 * 676 + 6 * 26 + 4 = 16384 counted from one, hence column 16383. The loop runs on
// the last row, 1048575, which is written as 1048576.
TEST(A1, ColumnLettersRoundTripOverTheWholeSheetWidth) {
  const std::pair<int, const char*> known[] = {{0, "A"},     {25, "Z"},      {26, "AA"},
                                               {51, "AZ"},   {52, "BA"},     {701, "ZZ"},
                                               {702, "AAA"}, {16383, "XFD"}, {2147483646, "FXSHRXW"}};
  for (const auto& [column, letters] : known) {
    EXPECT_EQ(A1::ColumnToLetters(column), letters);
    EXPECT_EQ(A1::ColumnFromLetters(letters), column);
  }
  for (int column = 0; column <= 16383; ++column) {
    const std::string address = A1::ToAddress(1048575, column);
    ASSERT_EQ(A1::Parse(address), (A1::Position{1048575, column})) << address;
  }
  EXPECT_EQ(A1::ToAddress(1, 2), "C2");
  EXPECT_EQ(A1::ColumnFromLetters("xfd"), 16383);
}

// The row part may have leading zeros, a plus sign and spaces around it: "B +3" is row 2, column
// 1.
TEST(A1, ParseAcceptsWhatTheIntegerRulesAccept) {
  const std::pair<const char*, A1::Position> cases[] = {
      {"A1", {0, 0}},   {"a1", {0, 0}},  {"A01", {0, 0}}, {"XFD1048576", {1048575, 16383}},
      {"B +3", {2, 1}}, {"C7 ", {6, 2}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(A1::Parse(text), expected) << text;
    A1::Position p{9, 9};
    EXPECT_TRUE(A1::TryParse(text, p));
    EXPECT_EQ(p, expected);
  }
}

TEST(A1, MalformedAddressesFailWithTheirMessages) {
  for (const char* text : {"A0", "1A", "AB", "A-1", "A1x", "A2147483648", "A+"}) {
    EXPECT_EQ(FormatMessageOf([&] { A1::Parse(text); }), std::string("A1表記として不正です: \"") + text + "\"");
    A1::Position p{5, 5};
    EXPECT_FALSE(A1::TryParse(text, p)) << text;
    // A failed TryParse resets the position to (0, 0), which is also what "A1" gives, so callers
    // must look at the return value.
    EXPECT_EQ(p, (A1::Position{0, 0}));
  }
  EXPECT_THROW(A1::Parse(""), ArgumentException);
  A1::Position p;
  EXPECT_FALSE(A1::TryParse("", p));
  // The letters are checked after the number: too many letters is the column's own message.
  EXPECT_EQ(FormatMessageOf([] { A1::Parse("FXSHRXX1"); }), "列記号として桁数が多すぎます: \"FXSHRXX\"");
  EXPECT_FALSE(A1::TryParse("FXSHRXX1", p));
}

// Writing reaches one column further than reading: 2147483647 gives "FXSHRXX", which
// ColumnFromLetters refuses because its value counted from one, 2147483648, does not fit an int.
TEST(A1, ColumnLettersAppendToWhatIsThere) {
  const struct {
    const char* before;
    int column;
    const char* after;
  } cases[] = {
      {"", 0, "A"}, {"<c r=\"", 25, "<c r=\"Z"}, {"$", 26, "$AA"}, {"x", 16383, "xXFD"}, {"", 2147483647, "FXSHRXX"},
  };
  for (const auto& c : cases) {
    std::string text = c.before;
    A1::AppendColumnLetters(text, c.column);
    EXPECT_EQ(text, c.after) << c.column;
  }
  // A refused column must leave the text already collected untouched.
  std::string kept = "kept";
  EXPECT_THROW(A1::AppendColumnLetters(kept, -1), ArgumentOutOfRangeException);
  EXPECT_EQ(kept, "kept");
}

TEST(A1, ColumnLettersRefuseWhatIsNotAColumn) {
  EXPECT_EQ(FormatMessageOf([] { A1::ColumnFromLetters("FXSHRXX"); }), "列記号として桁数が多すぎます: \"FXSHRXX\"");
  EXPECT_EQ(FormatMessageOf([] { A1::ColumnFromLetters("A1"); }), "列記号として不正です: \"A1\"");
  EXPECT_EQ(FormatMessageOf([] { A1::ColumnFromLetters("é"); }), "列記号として不正です: \"é\"");
  EXPECT_THROW(A1::ColumnFromLetters(""), ArgumentException);
  EXPECT_THROW(A1::ColumnToLetters(-1), ArgumentOutOfRangeException);
  EXPECT_THROW(A1::ToAddress(-1, 0), ArgumentOutOfRangeException);
  EXPECT_THROW(A1::ToAddress(0, -1), ArgumentOutOfRangeException);
}
