/*
 * Pins down how UTF-8 text is measured, repaired, converted, sliced and compared when positions
 * and lengths are counted in UTF-16 units, and how the invariant case mappings treat it. Several
 * tests share one short string whose middle character takes four bytes, two UTF-16 units and one
 * code point, so the three ways of counting give different answers. Malformed bytes are fed in
 * too, to fix what they read as.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/Utf8.h"

using namespace Ruvex::Core::Text;

namespace {
const std::string kFace = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16
const std::string kA = "a" + kFace + "b";      // 4 UTF-16 units, 3 code points
}  // namespace

TEST(Utf8, LengthsCountUnitsAndCodePoints) {
  EXPECT_EQ(Utf16Length(kA), 4u);
  EXPECT_EQ(CodePointCount(kA), 3u);
  EXPECT_EQ(Utf16Length("日本語"), 3u);
  EXPECT_EQ(Utf16Length(""), 0u);
}

TEST(Utf8, InvalidBytesReadAsReplacementOneByteAtATime) {
  struct Case {
    std::string bytes;
    std::size_t codePoints;
  } cases[] = {
      {"\xFF", 1},          {"\xC0\xAF", 2}, {"\xE3\x81", 2}, {"\xED\xA0\x80", 3}, {"\xF4\x90\x80\x80", 4},
      {"a\xF0\x9F\x98", 4}, {"\x80", 1},
  };
  // A bad sequence costs one replacement per byte: E3 81 is a three-byte form cut short and counts
  // 2, ED A0 80 would encode a surrogate and counts 3.
  for (const auto& c : cases) {
    EXPECT_FALSE(IsValidUtf8(c.bytes));
    EXPECT_EQ(CodePointCount(c.bytes), c.codePoints);
    const std::string clean = SanitizeUtf8(c.bytes);
    EXPECT_TRUE(IsValidUtf8(clean));
  }
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));  // a real U+FFFD
  EXPECT_EQ(SanitizeUtf8("x\xFFy"), "x\xEF\xBF\xBDy");
}

TEST(Utf8, Utf16RoundTripAndLoneSurrogates) {
  EXPECT_EQ(FromUtf16(ToUtf16(kA)), kA);
  // Neither surrogate has its partner beside it, so each becomes a U+FFFD of its own and the
  // letters between survive.
  const std::u16string lone = {u'x', 0xD83D, u'y', 0xDE00};
  EXPECT_EQ(FromUtf16(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  EXPECT_EQ(FromCodePoints(ToCodePoints(kA)), kA);
}

TEST(Utf8, OffsetsNeverLandInsideAPair) {
  EXPECT_EQ(ByteOffsetOfUtf16(kA, 1), 1u);
  EXPECT_EQ(ByteOffsetOfUtf16(kA, 2), 1u);  // inside the pair: its start
  EXPECT_EQ(ByteOffsetOfUtf16(kA, 3), 5u);
  EXPECT_EQ(ByteOffsetOfUtf16(kA, 99), kA.size());
  EXPECT_EQ(Utf16OffsetOfByte(kA, 5), 3u);
  // Byte 3 lies inside the four-byte sequence at bytes 1 to 4, so the answer is the unit offset of
  // its start.
  EXPECT_EQ(Utf16OffsetOfByte(kA, 3), 1u);
}

TEST(Utf8, SlicingKeepsWholeCodePoints) {
  struct Case {
    std::size_t start, length;
    std::string expected;
  } cases[] = {
      {0, 1, "a"}, {0, 2, "a"}, {0, 3, "a" + kFace}, {1, 2, kFace}, {2, 2, "b"}, {3, 5, "b"}, {9, 1, ""}, {0, 0, ""},
  };
  // A start inside the pair moves forward past it and an end inside moves back before it: 2,2
  // gives only "b", 0,2 only "a".
  for (const auto& c : cases) EXPECT_EQ(SliceUtf16(kA, c.start, c.length), c.expected) << c.start << "," << c.length;
  EXPECT_EQ(TruncateUtf16(kA, 2), "a");
  EXPECT_EQ(TruncateUtf16(kA, 3), "a" + kFace);
  EXPECT_EQ(TruncateCodePoints(kA, 2), "a" + kFace);
  EXPECT_EQ(TruncateUtf16("\xFF\xFF", 1), "\xEF\xBF\xBD");
}

TEST(Utf8, OrdinalComparisonFollowsUtf16Units) {
  // U+FF21 sorts after a supplementary character in bytes, before it in UTF-16 units.
  EXPECT_GT(CompareUtf16Ordinal("\xEF\xBC\xA1", kFace), 0);
  // As bytes EF is below F0, while as units FF21 is above D83D.
  EXPECT_LT(std::string_view("\xEF\xBC\xA1").compare(kFace), 0);
  EXPECT_LT(CompareUtf16Ordinal("a", "b"), 0);
  EXPECT_LT(CompareUtf16Ordinal("a", "ab"), 0);
  EXPECT_EQ(CompareUtf16Ordinal(kA, kA), 0);
  EXPECT_GT(CompareUtf16Ordinal("B", "A"), 0);
}

TEST(CaseFolding, InvariantSimpleMappings) {
  // The sharp s stays as it is, since a simple mapping turns one code point into one.
  EXPECT_EQ(FoldCase("Straße ÄÖÜ Σ"), "straße äöü σ");
  EXPECT_EQ(ToUpperInvariant("sheet1 ä"), "SHEET1 Ä");
  EXPECT_EQ(ToLowerInvariant("ABC"), "abc");
  EXPECT_TRUE(EqualsOrdinalIgnoreCase("Sheet1", "SHEET1"));
  EXPECT_TRUE(EqualsOrdinalIgnoreCase("Ärger", "äRGER"));
  EXPECT_FALSE(EqualsOrdinalIgnoreCase("a", "ab"));
  EXPECT_LT(CompareOrdinalIgnoreCase("apple", "Banana"), 0);
  EXPECT_EQ(FoldCase("x\xFF"), "x\xEF\xBF\xBD");
}
