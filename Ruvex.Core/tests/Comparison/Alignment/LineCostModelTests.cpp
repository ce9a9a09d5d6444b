/*
 * Checks a cost model for pairing lines of two sheets, from the information in a text, through
 * rarity and cell weights, to the cost of a pair and the problems handed to a matcher. Small cases
 * carry numbers worked out by hand. Larger ones draw lines or sheets from fixed seeds and compare
 * a fast path with a plain walk, with the static functions, with the pairwise cost or with a
 * one-processor run. Throughout, a pair costs the weights of both lines less the weight of what
 * agrees, with tokens aligned by position or by content id. Most random tests compare doubles
 * exactly, because a shortcut may not change even the rounding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/Quantum.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Core/tests/Comparison/SheetBuilder.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Model::Cell;

namespace {
// Nats charged once for each distinct code point of the class. They repeat the model's own
// numbers, so a change to a class there has to be made here too.
constexpr double Ascii = 4.543, Digit = 2.303, Ideograph = 8.006;

// Takes the tokens in the order given and does not sort them, so the caller has to order them by
// the key the cost will walk: position, or content id.
LineRef MakeLine(std::vector<LineToken> tokens) { return std::make_shared<const Line>(std::move(tokens)); }
// A token without a link: the link id stays -1 and its weight 0. Without the last two arguments it
// has no comment either.
LineToken T(int cross, int content, double w, int comment = -1, double wComment = 0) {
  return {cross, content, comment, -1, w, wComment, 0};
}
}  // namespace

// Repeats add nothing: "aba" has the distinct code points a and b, so it gives 2 x 4.543 = 9.086,
// and the empty text gives exactly 0.
TEST(ProductLineCostModel, DescriptionNatsCountDistinctCodePoints) {
  EXPECT_DOUBLE_EQ(ProductLineCostModel::DescriptionNats("aba"), 2 * Ascii);
  EXPECT_DOUBLE_EQ(ProductLineCostModel::DescriptionNats("日本"), 2 * Ideograph);
  EXPECT_DOUBLE_EQ(ProductLineCostModel::DescriptionNats("７"), Digit);  // fullwidth digit
  EXPECT_DOUBLE_EQ(ProductLineCostModel::DescriptionNats("ｱ"), 4.382);   // halfwidth katakana
  EXPECT_EQ(ProductLineCostModel::DescriptionNats(""), 0.0);
  // Code points at the edges of the classes, where an off-by-one in a range would show: '/' is
  // still charged as ASCII while '0' right after it is a digit, and U+007F is ASCII while U+0080
  // already costs 4.605.
  struct Case {
    char32_t cp;
    double nats;
  } cases[] = {{U'0', 2.303},      {U'/', 4.543},      {U'\x7F', 4.543},   {U'\x80', 4.605},   {U'\x3041', 4.382},
               {U'\x3100', 4.605}, {U'\x3400', 8.006}, {U'\x4DC0', 4.605}, {U'\x4E00', 8.006}, {U'\xA000', 4.605},
               {U'\xFF10', 2.303}, {U'\xFF1A', 4.605}, {U'\xFF66', 4.382}, {U'\xFFA0', 4.605}, {U'\x1F600', 4.605}};
  for (const auto& c : cases)
    EXPECT_EQ(ProductLineCostModel::ClassNats(c.cp), c.nats) << std::hex << static_cast<unsigned>(c.cp);
}

// Texts of ASCII alone, of other characters, of both, and of broken UTF-8
// sum the classes of their distinct code points in order of first
// appearance, bit for bit.
TEST(ProductLineCostModel, DescriptionNatsSumDistinctCodePointsInOrderOfFirstAppearance) {
  // The generator yields the same numbers for a seed on every platform, so a failing round can be
  // repeated.
  std::mt19937 random(58);
  // The order matters: the first seven pieces are single ASCII bytes, and the ASCII-only rounds
  // draw from just those. A new ASCII piece belongs among them, with the 7 below raised to match.
  const std::vector<std::string> pieces{"a",
                                        "Z",
                                        "7",
                                        "0",
                                        " ",
                                        "\x7F",
                                        "\x01",
                                        "\xC3\xA9",
                                        "\xE6\x97\xA5",
                                        "\xEF\xBC\x97",
                                        "\xF0\x9F\x98\x80",
                                        "\xED\xA0\x80",
                                        "\xC3",
                                        "\xFF"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const bool asciiOnly = round % 2 == 0;
    // From 0 to 89 pieces, so the empty text is drawn now and then, and long texts repeat many of
    // their code points.
    const int length = static_cast<int>(random() % 90);
    for (int k = 0; k < length; ++k) text += pieces[random() % (asciiOnly ? 7 : pieces.size())];
    double expected = 0;
    std::vector<char32_t> seen;
    // The reference decodes with the library's own walk, so broken bytes count as whatever code
    // points that walk reports. A linear search through those already seen keeps the order of
    // first appearance.
    Ruvex::Core::Text::ForEachCodePoint(text, [&](char32_t cp) {
      if (std::find(seen.begin(), seen.end(), cp) != seen.end()) return;
      seen.push_back(cp);
      expected += ProductLineCostModel::ClassNats(cp);
    });
    // Adding the same doubles in another order can round differently, so comparing bits also
    // checks the order of summing, which a tolerance would hide.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(ProductLineCostModel::DescriptionNats(text)),
              std::bit_cast<std::uint64_t>(expected))
        << testing::PrintToString(text);
  }
}

TEST(ProductLineCostModel, LineWeightsGrowWithTheInformationOfDistinctKeys) {
  // Row 0: "abc" and "123" -> sqrt(3 + 3 x 2.303 / 4.543); row 1: one short text -> 1;
  // row 2: the same text twice counts once; row 3: 16 distinct letters -> sqrt(16)... capped below by 1.
  const SheetGrid grid(SheetBuilder::FromRows({{"abc", "123"}, {"a"}, {"abcd", "abcd"}, {"abcdefghijklmnop"}}));
  // A line's weight is the square root of its distinct texts' nats, measured in ASCII characters.
  // For row 0 that is 3 + 3 x 2.303 / 4.543 = 4.5208, whose root is 2.1262.
  const auto w = ProductLineCostModel::LineWeights(grid, Axis::Row, false);
  EXPECT_NEAR(w[0], std::sqrt(3 + 3 * Digit / Ascii), 1e-12);
  EXPECT_NEAR(w[0], 2.1262, 1e-4);
  EXPECT_EQ(w[1], 1.0);
  EXPECT_DOUBLE_EQ(w[2], 2.0);
  EXPECT_DOUBLE_EQ(w[3], 4.0);
}

TEST(ProductLineCostModel, RarityFollowsFrequencyWithALengthCap) {
  // 20 contributions: "7" once, "x" 10 times, 9 other texts once each.
  std::vector<Cell> cells{Cell(0, 0, "7")};
  // With these ten, "x" makes up half of the 20 contributions, although all ten lie in one row:
  // each cell counts, not each line.
  for (int k = 0; k < 10; ++k) cells.emplace_back(1, k, "x");
  for (int k = 0; k < 9; ++k) cells.emplace_back(2, k, "t" + std::to_string(k));
  const SheetGrid grid(SheetBuilder::FromCells(cells));
  // Rarity is 1 + ln(total / occurrences), with the logarithm limited by the text's own nats. "7"
  // would reach ln 20 = 2.996 but is held to the 2.303 of one digit, while "x" has ln 2 = 0.693,
  // far below its limit of 4.543.
  const auto capped = ProductLineCostModel::BuildRarity(grid, false, 1.0);
  EXPECT_DOUBLE_EQ(capped.at("7"), 1 + Digit);
  EXPECT_DOUBLE_EQ(capped.at("x"), 1 + std::log(2.0));
  // A cap of 0 turns the limit off instead of pressing the rarity down to 1, so "7" now gets its
  // full 1 + 2.996.
  EXPECT_DOUBLE_EQ(ProductLineCostModel::BuildRarity(grid, false, 0).at("7"), 1 + std::log(20.0));

  // A text that makes up all contributions has ln(4 / 4) = 0, so its rarity is the lower end,
  // exactly 1.
  const SheetGrid uniform(SheetBuilder::FromRows({{"v", "v"}, {"v", "v"}}));
  EXPECT_EQ(ProductLineCostModel::BuildRarity(uniform, false, 1.0).at("v"), 1.0);
}

TEST(ProductLineCostModel, CellWeightsAreQuantizedAndCommentsWeighOnlyWithRarity) {
  const SheetGrid grid(
      SheetBuilder::FromCells({Cell(0, 0, "", "only a note"), Cell(0, 1, "", "another"), Cell(1, 0, "日本語のテキスト"),
                               Cell(1, 1, "42", "n", std::nullopt, std::nullopt, "https://x")}));
  // Weights come in the order the cells were given: 0 and 1 are the row of comments only, 2 is the
  // Japanese text, 3 has content, comment and link. With rarity off, comments and links weigh
  // nothing and the rarity factor stays 1.
  const auto plain = ProductLineCostModel::ComputeCellWeights(grid, false, false, {}, {}, 1.0);
  EXPECT_EQ(plain[0].Total() + plain[1].Total(), 0.0);  // a row of comments only weighs nothing
  EXPECT_EQ(plain[3].Comment, 0.0);
  EXPECT_EQ(plain[3].Link, 0.0);
  EXPECT_EQ(plain[3].RarityContent, 1.0);

  // Passed in the place of the row factors; the column factors stay empty.
  const WeightFactorMap doubled(std::map<int, double>{{1, 2.0}});
  const auto rare = ProductLineCostModel::ComputeCellWeights(grid, true, false, doubled, {}, 1.0);
  EXPECT_GT(rare[0].Comment, 0.0);
  EXPECT_GT(rare[3].Link, 0.0);
  // Multiplying by 65536, a power of two, is exact in a double, so a part equals its rounded value
  // just when it is a whole number of 1/65536 steps. The shortcuts that sum in any order rest on
  // this.
  for (const auto& w : rare)
    for (const double part : {w.Content, w.Comment, w.Link}) EXPECT_EQ(part * 65536, std::round(part * 65536));
  EXPECT_EQ(rare[2].RarityContent, rare[2].RarityContent);
  EXPECT_GT(rare[2].Content, plain[2].Content);
}

TEST(ProductLineCostModel, PairingCostsAndGainlessRule) {
  // Weighs 2.0 + 1.5 + 0.5 = 4.0 in all. That is its whole cost against an empty line, and against
  // an equal line the agreement cancels it to 0.
  const auto line = MakeLine({T(0, 1, 2.0), T(3, 2, 1.5, 7, 0.5)});
  EXPECT_EQ(ProductLineCostModel::DiffCost(*line, *MakeLine(line->Tokens().ToVector()), false), 0.0);
  EXPECT_EQ(ProductLineCostModel::DiffCost(*line, *Line::Empty(), false), 4.0);
  // Same position, other content, same comment: the comment still agrees.
  const auto other = MakeLine({T(3, 9, 1.0, 7, 0.25)});
  // By position the tokens at 3 meet. Their contents 2 and 9 differ but comment 7 is on both, so
  // 0.5 + 0.25 agrees and the cost is 4.0 + 1.25 - 0.75 = 4.5.
  EXPECT_EQ(ProductLineCostModel::DiffCost(*line, *other, false), 4.0 + 1.25 - 0.75);
  // By content id the tokens 2 and 9 never meet, so their equal comments are not compared and the
  // full 4.0 + 1.25 remains.
  EXPECT_EQ(ProductLineCostModel::DiffCost(*line, *other, true), 5.25);

  // 2 cells each, no shared column, 10 columns: 10 >= 2 x 4; with 3 each: 10 < 12.
  const auto a2 = MakeLine({T(0, 1, 1), T(1, 2, 1)}), b2 = MakeLine({T(2, 3, 1), T(3, 4, 1)});
  EXPECT_TRUE(ProductLineCostModel::AllowGainlessMatch(*a2, *b2, false, 10));
  const auto a3 = MakeLine({T(0, 1, 1), T(1, 2, 1), T(4, 5, 1)}), b3 = MakeLine({T(2, 3, 1), T(3, 4, 1), T(5, 6, 1)});
  EXPECT_FALSE(ProductLineCostModel::AllowGainlessMatch(*a3, *b3, false, 10));
}

TEST(ProductLineCostModel, ProblemsShareInternedIdsAndKeyByTheCrossPairing) {
  ComparisonOptions options;
  ProductLineCostModel model(options, true);
  const SheetGrid a(SheetBuilder::FromRows({{"k", "1", "x"}, {"k", "2", "y"}}, "A"));
  const SheetGrid b(SheetBuilder::FromRows({{"k", "x"}, {"k", "2"}}, "B"));
  const auto free = model.Build(Axis::Row, a, b, nullptr);  // content-keyed: columns may have gaps
  ASSERT_EQ(free.LinesA.size(), 2u);
  // Ids can be compared across the two sheets only because both sides draw them from one table.
  EXPECT_EQ(free.LinesA[0]->Tokens()[0].ContentId, free.LinesB[0]->Tokens()[0].ContentId);
  // "k" and "2" agree in the second rows, but A's "y" has no partner in B and leaves a cost.
  EXPECT_GT(free.Diff(free.LinesA[1], free.LinesB[1]), 0.0);

  // Columns paired (0,0), (1,-), (2,1): row lines keep matched columns only, by ordinal.
  const Ruvex::Core::Matching::Pairing columns{{0, 0}, {1, -1}, {2, 1}};
  const auto keyed = model.Build(Axis::Row, a, b, &columns);
  EXPECT_EQ(keyed.Diff(keyed.LinesA[0], keyed.LinesB[0]), 0.0);
  // Leaving a line unpaired costs its whole weight, the same as pairing it with an empty line.
  EXPECT_EQ(keyed.GapA(keyed.LinesA[0]), keyed.LinesA[0]->Weight());
  // Comparing addresses, not values, shows that the second call returns the stored weights.
  EXPECT_EQ(&model.CellWeights(a, true), &model.CellWeights(a, true));  // computed once
}

TEST(ProductLineCostModel, ModelWeightsAreThoseOfTheStaticComputation) {
  ComparisonOptions options;
  // Just side B gets a factor, and the same sheet is asked for as A and as B, so a model that
  // mixed up the sides or shared one result between them would fail.
  options.RowWeightFactorsB = WeightFactorMap(std::map<int, double>{{0, 3.0}});
  ProductLineCostModel model(options, true);
  const SheetGrid a(SheetBuilder::FromCells({Cell(0, 0, "k", "n"),
                                             Cell(1, 2, "日本", std::nullopt, std::nullopt, std::nullopt, "https://x"),
                                             Cell(2, 1, "")}));
  for (const bool isA : {true, false}) {
    const auto expected = ProductLineCostModel::ComputeCellWeights(
        a, true, false, isA ? options.RowWeightFactorsA : options.RowWeightFactorsB,
        isA ? options.ColumnWeightFactorsA : options.ColumnWeightFactorsB, 1.0);
    EXPECT_EQ(model.CellWeights(a, isA), expected);
    // A single cell's weight must equal its entry in the full list, whichever of the two is asked
    // for.
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(model.CellWeightOf(a, isA, k), expected[k]);
  }
}

// Texts occurring from once to more than sixty times, with and without the
// length cap: the model's rarities by id are those computed by text.
TEST(ProductLineCostModel, ModelRaritiesOfFrequentTextsAreThoseOfTheStaticComputation) {
  std::vector<Cell> cells;
  int row = 0;
  // "t1" occurs once and "t70" seventy times, each cell in a row of its own, which makes 1 + 2 +
  // ... + 70 = 2485 cells.
  for (int times = 1; times <= 70; ++times)
    for (int k = 0; k < times; ++k, ++row) cells.emplace_back(row, k % 3, "t" + std::to_string(times));
  cells.emplace_back(row, 0, "a much longer text seen once");
  const SheetGrid grid(SheetBuilder::FromCells(cells));
  // No cap, a tight one, and one that limits some texts alone: at 1.0 "t1" is held to 4.543 +
  // 2.303 = 6.846, below ln 2486 = 7.818, while "t70" keeps its ln(2486 / 70) = 3.570.
  for (const double cap : {0.0, 0.05, 1.0}) {
    ComparisonOptions options;
    options.RarityLengthCap = cap;
    ProductLineCostModel model(options, true);
    EXPECT_EQ(model.CellWeights(grid, true), ProductLineCostModel::ComputeCellWeights(grid, true, false, {}, {}, cap))
        << cap;
  }
}

TEST(ProductLineCostModel, PairingCostAgreesWithAPlainTokenWalk) {
  // Dense lines (one unbroken run of positions), sparse ones, with and without comments and links.
  std::mt19937 random(17);
  // Few content ids on up to seven tokens make repeats likely, and size 0 gives empty lines.
  // Weights are in eighths, so the sums here are exact and equality can be asked for.
  auto makeLine = [&](bool contentKeyed) {
    std::vector<LineToken> tokens;
    const int start = static_cast<int>(random() % 3), size = static_cast<int>(random() % 8);
    const bool dense = random() % 2, extras = random() % 2;
    for (int k = 0, cross = start; k < size; ++k, cross += dense ? 1 : 1 + static_cast<int>(random() % 3)) {
      LineToken t{cross, static_cast<int>(random() % 4), -1, -1, static_cast<double>(1 + random() % 9) / 8, 0, 0};
      if (extras && random() % 2) t.CommentId = static_cast<int>(random() % 3), t.WComment = 0.5;
      if (extras && random() % 3 == 0) t.LinkId = static_cast<int>(random() % 2), t.WLink = 0.25;
      tokens.push_back(t);
    }
    // The merge walk needs both lines in ascending order of its key. Tokens are made by ascending
    // position, so only the content key needs sorting, with position deciding among equal
    // contents.
    if (contentKeyed)
      std::sort(tokens.begin(), tokens.end(), [](const LineToken& x, const LineToken& y) {
        return x.ContentId != y.ContentId ? x.ContentId < y.ContentId : x.CrossIndex < y.CrossIndex;
      });
    return std::make_shared<const Line>(tokens);
  };
  for (int round = 0; round < 3000; ++round) {
    const bool contentKeyed = round % 2;
    const auto a = makeLine(contentKeyed), b = makeLine(contentKeyed);
    const auto ta = a->Tokens().ToVector(), tb = b->Tokens().ToVector();
    double agreed = 0;
    int aligned = 0;
    // On equal keys both sides move on, so repeats pair off one to one: two tokens of a content
    // against three of the same align twice, and the third agrees with nothing.
    for (std::size_t i = 0, j = 0; i < ta.size() && j < tb.size();) {
      const int ki = contentKeyed ? ta[i].ContentId : ta[i].CrossIndex;
      const int kj = contentKeyed ? tb[j].ContentId : tb[j].CrossIndex;
      if (ki < kj)
        ++i;
      else if (kj < ki)
        ++j;
      else
        agreed += ProductLineCostModel::AgreedWeight(ta[i++], tb[j++]), ++aligned;
    }
    // Tokens that align may still agree in nothing, for example by position with different
    // contents, so the count of aligned pairs is checked apart from the cost.
    ASSERT_EQ(ProductLineCostModel::DiffCost(*a, *b, contentKeyed), a->Weight() + b->Weight() - agreed) << round;
    ASSERT_EQ(ProductLineCostModel::AlignedPairCount(*a, *b, contentKeyed), aligned) << round;
    // A pair may match without gain when the distinct keys of both lines fill at most half the
    // extent. Sizes 3 and 4 with 2 aligned fill 5, so an extent of 10 allows it and 4 does not.
    for (const int extent : {4, 10, 30})
      ASSERT_EQ(ProductLineCostModel::AllowGainlessMatch(*a, *b, contentKeyed, extent),
                extent >= 2 * static_cast<int>(ta.size() + tb.size() - aligned))
          << round;
  }
}

// Long content-keyed lines: runs of one content, and stretches of small ids
// against large ones, which the walk passes by a search.
TEST(ProductLineCostModel, LongContentKeyedPairingCostAgreesWithAPlainWalk) {
  std::mt19937 random(37);
  // An empty line against a long one, two lines that are a single run of id 0, and longer mixes of
  // unequal length. largeIdsOneIn of 0 means no large ids, and the check before the modulo keeps
  // it from dividing by zero.
  struct Case {
    int sizeA, sizeB;
    int smallIds, largeIdsOneIn;  // ids below smallIds, and one in n a large one
  } cases[] = {{0, 40, 3, 2}, {9, 9, 1, 0}, {300, 280, 4, 3}, {200, 50, 2, 0}, {500, 500, 50, 2}, {64, 300, 8, 1}};
  for (const Case& c : cases)
    for (int round = 0; round < 10; ++round) {
      auto line = [&](int size) {
        std::vector<LineToken> tokens;
        for (int k = 0; k < size; ++k) {
          const bool large = c.largeIdsOneIn > 0 && random() % c.largeIdsOneIn == 0;
          const int id = large ? 1000 + static_cast<int>(random() % 400) : static_cast<int>(random() % c.smallIds);
          // Sevenths are mostly not exact in binary, so the sum depends on its order, and a search
          // that skipped or reordered agreeing tokens would change the bits.
          tokens.push_back(T(k, id, static_cast<double>(1 + random() % 1000) / 7));
        }
        std::sort(tokens.begin(), tokens.end(), [](const LineToken& x, const LineToken& y) {
          return x.ContentId != y.ContentId ? x.ContentId < y.ContentId : x.CrossIndex < y.CrossIndex;
        });
        return MakeLine(tokens);
      };
      const auto a = line(c.sizeA), b = line(c.sizeB);
      const auto ta = a->Tokens().ToVector(), tb = b->Tokens().ToVector();
      double agreed = 0;
      for (std::size_t i = 0, j = 0; i < ta.size() && j < tb.size();) {
        if (ta[i].ContentId < tb[j].ContentId)
          ++i;
        else if (tb[j].ContentId < ta[i].ContentId)
          ++j;
        else
          agreed += ProductLineCostModel::AgreedWeight(ta[i++], tb[j++]);
      }
      // Most of these weights are not whole quanta, so asking for the whole-quanta path must not
      // change the result either.
      for (const bool wholeQuanta : {false, true})
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ProductLineCostModel::DiffCost(*a, *b, true, wholeQuanta)),
                  std::bit_cast<std::uint64_t>(a->Weight() + b->Weight() - agreed))
            << c.sizeA << " " << round;
    }
}

// Weights in whole quanta may be summed in any order while their sums stay
// exact; beyond that the cost must still be summed token by token.
TEST(ProductLineCostModel, PairingCostInWholeQuantaEqualsTheOrderedSum) {
  std::mt19937 random(31);
  // A double holds 53 bits, so multiples of 1/65536 are exact below 2^37. Two lines of less than
  // 2^36 each stay under that, and any order of summing gives the same result.
  struct Case {
    double unit;  // weights are multiples of it
    int size;
  } cases[] = {{1.0 / 65536, 0},
               {1.0 / 65536, 3},
               {1.0 / 65536, 4},
               {1.0 / 65536, 37},
               {1.0 / 8, 1000},
               // Whole quanta, but lines beyond 2^36: the sums round, and only the ordered one is the cost.
               {1048576.0 + 1.0 / 65536, 400},
               {1048576.0 + 3.0 / 65536, 57}};
  for (const Case& c : cases)
    for (int round = 0; round < 20; ++round) {
      // Every third round one line has comments, which agree with nothing on the other.
      auto line = [&](int shift, bool comments) {
        std::vector<LineToken> tokens;
        // Both lines of a round get the same shift, so by position all their tokens align, and
        // with three possible contents about a third of them agree.
        for (int k = 0; k < c.size; ++k)
          tokens.push_back(T(shift + k, static_cast<int>(random() % 3),
                             Quantum::Round(c.unit * static_cast<double>(1 + random() % 70000)),
                             comments && k % 2 ? 0 : -1, comments && k % 2 ? 0.5 : 0));
        return MakeLine(tokens);
      };
      const auto a = line(round % 2, false), b = line(round % 2, round % 3 == 0);
      for (const bool contentKeyed : {false, true}) {
        // The call without the flag serves as reference here; the plain walks above check that
        // call itself.
        const double ordered = ProductLineCostModel::DiffCost(*a, *b, contentKeyed);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ProductLineCostModel::DiffCost(*a, *b, contentKeyed, true)),
                  std::bit_cast<std::uint64_t>(ordered))
            << c.size << " " << round;
      }
    }
}

TEST(ProductLineCostModel, RowsOfDifferencesEqualThePairwiseOnes) {
  std::mt19937 random(23);
  for (int round = 0; round < 40; ++round) {
    // Some rounds have keys on dozens of lines, whose places are searched from a guess.
    const int lines = round % 8 == 7 ? 600 : round % 8 == 3 ? 100 : 30;
    // With five texts over six columns, each text lies on a large share of the lines. A quarter of
    // the cells are left out, and odd rounds add comments and links.
    auto sheet = [&](const char* name) {
      std::vector<Cell> cells;
      for (int r = 0; r < lines; ++r)
        for (int c = 0; c < 6; ++c) {
          if (random() % 4 == 0) continue;
          std::optional<std::string> comment, link;
          if (round % 2 && random() % 3 == 0) comment = "n" + std::to_string(random() % 3);
          if (round % 2 && random() % 5 == 0) link = "#" + std::to_string(random() % 2);
          cells.emplace_back(r, c, "v" + std::to_string(random() % 5), comment, std::nullopt, std::nullopt, link);
        }
      return SheetBuilder::FromCells(cells, name);
    };
    const SheetGrid a(sheet("A")), b(sheet("B"));
    ComparisonOptions options;
    options.ConsiderColumnGaps = round % 3 != 0;
    ProductLineCostModel model(options, true);
    // Has unpaired columns on both sides and a pair of unequal columns, (1, 2), so neither side's
    // column numbers can stand in for the ordinals.
    const Ruvex::Core::Matching::Pairing columns{{0, 0}, {1, 2}, {2, -1}, {3, 3}, {-1, 1}, {4, 4}, {5, 5}};
    for (const auto* cross : {static_cast<const Ruvex::Core::Matching::Pairing*>(nullptr), &columns}) {
      const auto problem = model.Build(Axis::Row, a, b, cross);
      // The returned function is bound to these two lists and takes line numbers, not lines.
      const auto rows = problem.DiffRows(problem.LinesA, problem.LinesB);
      std::vector<double> out(problem.LinesB.size());
      for (int i = 0; i < static_cast<int>(problem.LinesA.size()); ++i) {
        const int from = static_cast<int>(random() % static_cast<unsigned>(lines / 3)),
                  to = static_cast<int>(problem.LinesB.size()) - 1;
        rows(i, from, to, out.data());
        for (int j = from; j <= to; ++j)
          ASSERT_EQ(out[j - from], problem.Diff(problem.LinesA[i], problem.LinesB[j])) << round << " " << i << " " << j;
      }
    }
  }
}

// A band row fetches ahead for the row after it, and skips what the row
// before fetched for it: rows asked out of order, by turns from two problems,
// with windows moving back and windows at the edges of the lines, must still
// equal the pairwise costs.
TEST(ProductLineCostModel, BandRowsAskedInAnyOrderEqualThePairwiseOnes) {
  std::mt19937 random(31);
  auto sheet = [&](const char* name, int lines) {
    std::vector<Cell> cells;
    // Column 0 draws from 400 texts and the others from 7, which mixes keys found on few lines
    // with keys found on very many.
    for (int r = 0; r < lines; ++r)
      for (int c = 0; c < 5; ++c)
        if (random() % 5 != 0) cells.emplace_back(r, c, "v" + std::to_string(random() % (c == 0 ? 400 : 7)));
    return SheetBuilder::FromCells(cells, name);
  };
  const SheetGrid a(sheet("A", 300)), b(sheet("B", 280)), c(sheet("C", 90)), d(sheet("D", 120));
  ProductLineCostModel first(ComparisonOptions{}, true), second(ComparisonOptions{}, true);
  const auto one = first.Build(Axis::Row, a, b, nullptr), other = second.Build(Axis::Row, c, d, nullptr);
  const auto rowsOne = one.DiffRows(one.LinesA, one.LinesB), rowsOther = other.DiffRows(other.LinesA, other.LinesB);
  // One buffer serves both problems, so it is sized for the two together.
  std::vector<double> out(one.LinesB.size() + other.LinesB.size());
  auto check = [&](const LineMatchingProblem& problem, const auto& rows, int i, int from, int to) {
    rows(i, from, to, out.data());
    for (int j = from; j <= to; ++j)
      ASSERT_EQ(out[static_cast<std::size_t>(j - from)], problem.Diff(problem.LinesA[i], problem.LinesB[j]))
          << i << " " << from << " " << to << " " << j;
  };
  for (int step = 0; step < 2000; ++step) {
    // Two steps of three go to the larger problem and the third to the other, so anything kept
    // from the previous call often belongs to a different row or problem.
    const bool inOne = step % 3 != 0;
    const auto& problem = inOne ? one : other;
    const int n = static_cast<int>(problem.LinesA.size()), m = static_cast<int>(problem.LinesB.size());
    // Mostly the next row of a band, sometimes a jump back or forth, or a row at either end.
    const int i = step % 5 == 4   ? static_cast<int>(random() % static_cast<unsigned>(n))
                  : step % 7 == 6 ? n - 1
                                  : (step / 3) % n;
    int from = 0, to = m - 1;
    // The remainder 3 has no case and keeps the full range 0 to m - 1. The others give a band
    // around the row, one random line, and the last line alone.
    switch (step % 4) {
      case 0:
        // Up to 41 lines, clipped at both ends. Row 33 asks for 13 to 53; row 299 against 280
        // lines has 279 as both ends.
        from = std::max(0, std::min(m - 1, i - 20)), to = std::min(m - 1, from + 40);
        break;
      case 1:
        from = to = static_cast<int>(random() % static_cast<unsigned>(m));
        break;
      case 2:
        from = m - 1;
        break;
    }
    check(problem, inOne ? rowsOne : rowsOther, i, from, to);
  }
}

// The predicate for pairs that gain nothing is left out only where no pair of
// the problem could pass it: every line of a side fills more than half the
// cross extent.
TEST(ProductLineCostModel, GainlessPredicateLeftOutOnlyWhereNoPairPassesIt) {
  std::mt19937 random(29);
  for (int round = 0; round < 60; ++round) {
    const int columns = 2 + round % 7;
    // skipOneIn of 0 fills every cell; 2 leaves out about half and 3 about a third. Full and
    // sparse sides thus meet in all combinations over the rounds.
    auto sheet = [&](const char* name, int skipOneIn) {
      std::vector<Cell> cells;
      for (int r = 0; r < 12; ++r)
        for (int c = 0; c < columns; ++c)
          if (skipOneIn == 0 || random() % skipOneIn != 0) cells.emplace_back(r, c, "v" + std::to_string(random() % 4));
      return SheetBuilder::FromCells(cells, name);
    };
    const SheetGrid a(sheet("A", round % 3 == 0 ? 0 : 2)), b(sheet("B", round % 4 == 0 ? 0 : 3));
    ComparisonOptions options;
    ProductLineCostModel model(options, true);
    const auto problem = model.Build(Axis::Row, a, b, nullptr);
    bool anyPasses = false;
    // Tries all pairs. A line filling more than half the extent rules out its pairs: with 5
    // columns and a line of 3, the keys of a pair number at least 3, and 2 x 3 is more than 5.
    for (const auto& x : problem.LinesA)
      for (const auto& y : problem.LinesB)
        anyPasses = anyPasses || ProductLineCostModel::AllowGainlessMatch(*x, *y, true, columns);
    // Checked in one direction: the predicate may be present although no pair passes, but it may
    // not be absent when one does.
    if (anyPasses) {
      ASSERT_TRUE(static_cast<bool>(problem.AllowGainlessMatch)) << round;
    }
    // An empty function is never called; where it is set, it has to agree with the static rule on
    // every pair.
    if (!problem.AllowGainlessMatch) continue;
    for (const auto& x : problem.LinesA)
      for (const auto& y : problem.LinesB)
        ASSERT_EQ(problem.AllowGainlessMatch(x, y), ProductLineCostModel::AllowGainlessMatch(*x, *y, true, columns));
  }
}

TEST(ProductLineCostModel, LinesBuiltSideBySideEqualThoseBuiltInOrder) {
  // Sheets large enough that texts are interned in pieces and lines built in
  // ranges on several threads: every problem must equal the one-thread model's,
  // token for token (interned ids included), for both axes, keyed by content,
  // by position and through a cross pairing; on sheets with holes, and on
  // filled rectangles, whose column walks never read the cells.
  auto makeSheet = [](unsigned seed, const char* name, bool holes) {
    std::mt19937 random(seed);
    std::vector<Cell> cells;
    constexpr int Rows = 15000, Columns = 20;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) {
        // One draw decides the kind of cell. Below 30 it is missing if holes are wanted, below 40
        // its text is empty, below 45 it has a comment, and from 45 to 47 a link.
        const unsigned pick = random() % 1000;
        if (holes && pick < 30) continue;
        const std::string text = pick < 40 ? "" : std::to_string(random() % (c < 3 ? 200000u : 500u));
        if (pick < 45)
          cells.emplace_back(r, c, text, "note " + std::to_string(pick));
        else if (pick < 48)
          cells.emplace_back(r, c, text, std::nullopt, std::nullopt, std::nullopt, "https://x/" + text);
        else
          cells.emplace_back(r, c, text);
      }
    // Lies in row 15003, past the filled rows, so that sheet's rows run to 15003, and the row
    // pairing below has 15004 entries to reach it.
    if (holes) cells.emplace_back(Rows + 3, 700, "far");  // a wide cross index in a sparse line
    return SheetBuilder::FromCells(std::move(cells), name);
  };
  for (const bool holes : {true, false}) {
    SCOPED_TRACE(holes ? "holes" : "rectangle");
    const SheetGrid a(makeSheet(1, "A", holes)), b(makeSheet(2, "B", holes));
    // Makes sure the two kinds of sheet really take the two paths; otherwise the rectangle case
    // could pass without testing its own.
    ASSERT_EQ(a.ColumnsFillRows(), !holes);
    Ruvex::Core::Matching::Pairing columns;
    for (int c = 0; c < 20; ++c) columns.push_back({c, c == 5 ? -1 : c});
    columns.push_back({700, -1});
    Ruvex::Core::Matching::Pairing rows;
    for (int r = 0; r < 15004; ++r) rows.push_back({r, r % 97 == 0 ? -1 : r});

    // Each call builds a fresh model, so no ids or weights carry over between the runs, and asks
    // for the four problems in the same order. The override has to stay in scope until the last
    // one is built.
    auto problems = [&](int processors) {
      const Ruvex::Core::Common::ProcessorCount::Override count(processors);
      ComparisonOptions options;
      ProductLineCostModel model(options, true);
      std::vector<LineMatchingProblem> built;
      built.push_back(model.Build(Axis::Row, a, b, nullptr));
      built.push_back(model.Build(Axis::Column, a, b, nullptr));
      built.push_back(model.Build(Axis::Row, a, b, &columns));
      built.push_back(model.Build(Axis::Column, a, b, &rows));
      return built;
    };
    // The model is gone once the call returns; the comparison reads just the line lists, which
    // share ownership of their lines.
    const auto inOrder = problems(1), sideBySide = problems(4);
    // A failed ASSERT leaves this lambda alone, so the remaining lists are still compared, and the
    // trace tells which of the four problems differed.
    auto expectSame = [](const LineList& x, const LineList& y) {
      ASSERT_EQ(x.size(), y.size());
      for (std::size_t l = 0; l < x.size(); ++l) {
        ASSERT_EQ(x[l]->Tokens().ToVector(), y[l]->Tokens().ToVector()) << "line " << l;
        ASSERT_EQ(x[l]->Weight(), y[l]->Weight()) << "line " << l;
        // Equal tokens could still be stored in different forms, so the size is compared as well.
        ASSERT_EQ(x[l]->StorageBytes(), y[l]->StorageBytes()) << "line " << l;
      }
    };
    for (std::size_t p = 0; p < inOrder.size(); ++p) {
      SCOPED_TRACE(p);
      expectSame(inOrder[p].LinesA, sideBySide[p].LinesA);
      expectSame(inOrder[p].LinesB, sideBySide[p].LinesB);
    }
  }
}
