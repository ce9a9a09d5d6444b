#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Ruvex.Core/Comparison/Objects/TextSimilarity.h"

using namespace Ruvex::Core::Comparison;

namespace {
// Full-table edit distance, no bounds, as the oracle.
int Oracle(const std::u16string& x, const std::u16string& y) {
  std::vector<std::vector<int>> d(x.size() + 1, std::vector<int>(y.size() + 1));
  for (std::size_t i = 0; i <= x.size(); ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= y.size(); ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= x.size(); ++i)
    for (std::size_t j = 1; j <= y.size(); ++j)
      d[i][j] = std::min({d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1), d[i - 1][j] + 1, d[i][j - 1] + 1});
  return d[x.size()][y.size()];
}
}  // namespace

TEST(TextSimilarity, LevenshteinMatchesFullTableOnRandomTexts) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::u16string x(rng() % 40, u'a'), y(rng() % 40, u'a');
    for (auto& c : x) c = static_cast<char16_t>(u'a' + rng() % 3);
    for (auto& c : y) c = static_cast<char16_t>(u'a' + rng() % 3);
    ASSERT_EQ(TextSimilarity::Levenshtein(x, y), Oracle(x, y));
  }
}

TEST(TextSimilarity, LevenshteinGuardsItsFixedBuffers) {
  const std::u16string limit(TextSimilarity::MaxSecondLength, u'x');
  const std::u16string over(TextSimilarity::MaxSecondLength + 1, u'x');
  EXPECT_EQ(TextSimilarity::Levenshtein(u"", limit), 201);
  EXPECT_EQ(TextSimilarity::Levenshtein(over, u"x"), 201);  // a long first text is fine
  EXPECT_THROW(TextSimilarity::Levenshtein(u"x", over), std::logic_error);
}

TEST(TextSimilarity, BoundedEstimates) {
  EXPECT_DOUBLE_EQ(TextSimilarity::Of("abc", "abc"), 1.0);
  EXPECT_DOUBLE_EQ(TextSimilarity::Of("abc", "abd"), 1.0 - 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(TextSimilarity::Of("", "x"), 0.0);
  // 10 units against 400 that start with the same 10.
  const std::string ten(10, 'q');
  EXPECT_NEAR(TextSimilarity::Of(ten, ten + std::string(390, 'z')), 0.025, 1e-12);
  // Two 500-unit texts differing only in their middle behave like the middle's distance.
  const std::string head(240, 'h'), tail(250, 't');
  EXPECT_DOUBLE_EQ(TextSimilarity::Of(head + "abcdefghij" + tail, head + "abcXefgYij" + tail), 1.0 - 2.0 / 500.0);
  // Long cores on both sides: estimated from the first 100 units, never below 0,
  // and never a read beyond the fixed buffers.
  std::string x(1000, 'a'), y(1500, 'b');
  const double s = TextSimilarity::Of(x, y);
  EXPECT_GE(s, 0.0);
  EXPECT_LE(s, 1.0);
  // Cores of 250 and 140 units: the distance is taken over at most 200 units.
  EXPECT_GE(TextSimilarity::Of(std::string(250, 'a'), std::string(140, 'b')), 0.0);
  // UTF-16 units, not bytes: one changed CJK character of three.
  EXPECT_DOUBLE_EQ(TextSimilarity::Of("日本語", "日本人"), 1.0 - 1.0 / 3.0);
}
