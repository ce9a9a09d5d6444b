#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Ruvex.Core/Text/StringDiffUtil.h"
#include "Ruvex.Core/Text/Utf8.h"

using Ruvex::Core::Text::FromUtf16;
using Ruvex::Core::Text::StringDiffUtil;

namespace {
const std::string kPairFace = "\xF0\x9F\x98\x80";  // one code point, a surrogate pair in UTF-16

// Sum of lengths minus twice the longest common subsequence, over code points.
int IndelByLcs(const std::string& x, const std::string& y) {
  const auto a = StringDiffUtil::ToCodePoints(x), b = StringDiffUtil::ToCodePoints(y);
  std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
  return static_cast<int>(a.size() + b.size()) - 2 * lcs[a.size()][b.size()];
}
}  // namespace

TEST(StringDiffUtil, IndelDistanceCases) {
  struct Case {
    std::string a, b;
    int distance;
  } cases[] = {
      {"abc", "abc", 0},       {"", "abcd", 4},
      {"abcd", "", 4},         {"flaw", "lawn", 2},
      {"cat", "cut", 2},       {"Sheet1", "Sheet2", 2},
      {"Data", "Data (2)", 4}, {kPairFace, kPairFace + "x", 1},
      {"日本語", "日本", 1},   {"売上2024", "売上2025", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(StringDiffUtil::IndelDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
}

TEST(StringDiffUtil, CodePointsOfSurrogatesAndLoneSurrogates) {
  EXPECT_EQ(StringDiffUtil::CodePointLength(kPairFace), 1);
  EXPECT_EQ(StringDiffUtil::ToCodePoints("a" + kPairFace), (std::vector<std::int32_t>{'a', 0x1F600}));
  // Lone surrogates reach us as U+FFFD, so a lone high and a lone low one are equal.
  const std::string high = FromUtf16(std::u16string(1, u'\xD800'));
  const std::string low = FromUtf16(std::u16string(1, u'\xDC00'));
  EXPECT_EQ(StringDiffUtil::CodePointLength(high), 1);
  EXPECT_EQ(StringDiffUtil::IndelDistance(high, low), 0);
}

TEST(StringDiffUtil, AgreesWithLcsOnRandomTextsOfAllLengths) {
  std::mt19937 random(7);
  const std::string alphabet[] = {"a", "b", "c", "日", kPairFace};
  auto make = [&](int length) {
    std::string s;
    for (int k = 0; k < length; ++k) s += alphabet[random() % 5];
    return s;
  };
  // Short texts use a row on the stack, inner lengths from 512 one on the heap.
  for (const int length : {0, 1, 3, 8, 40, 600, 700}) {
    for (int round = 0; round < 4; ++round) {
      const std::string x = make(length), y = make(length + static_cast<int>(random() % 9));
      EXPECT_EQ(StringDiffUtil::IndelDistance(x, y), IndelByLcs(x, y));
    }
  }
  // Long texts that share prefix and suffix give the distance of their middles.
  const std::string middle = make(650);
  EXPECT_EQ(StringDiffUtil::IndelDistance("pre" + middle + "ab", "pre" + middle + "ba"), 2);
}
