/*
 * Pins down the exact text JsonWriter produces: how numbers and strings are spelled, where commas
 * go, and how the output is cut into chunks. The writer passes its text to a callback, so most
 * tests collect the chunks into a string, call Flush to get the remainder, and compare the whole.
 * NumberText and JsonText are checked directly, without a callback of the test's own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"

using Ruvex::UseCase::JsonText;
using Ruvex::UseCase::JsonWriter;

// The digits are the fewest that read back to the same double, so 0.1 + 0.2 needs all seventeen.
// The cases also mark where the exponent form begins: 0.0001 and 123456789012345 are still plain,
// 0.00001 and 1e15 are not. An exponent has a sign and at least two digits.
TEST(JsonWriter, NumbersTakeTheirShortestForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1"},
      {0.25, "0.25"},
      {0.5, "0.5"},
      {-2.0, "-2"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.3, "0.3"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {2.5e-7, "2.5E-07"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1234567890123456.0, "1.234567890123456E+15"},
      {25000000.0, "25000000"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
      {std::numeric_limits<double>::denorm_min(), "5E-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonWriter::NumberText(c.value), c.text) << c.value;
}

TEST(JsonWriter, NumbersReadBackExactly) {
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20250304);
  for (int i = 0; i < 20000; ++i) {
    double value;
    // Random bit patterns spread over all exponents, tiny and huge, where a uniform range would
    // not. They also yield NaN and infinities, which have no number text and are skipped below.
    const std::uint64_t bits = random();
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = JsonWriter::NumberText(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

TEST(JsonWriter, NonFiniteNumbersAreRefusedBeforeAnythingIsWritten) {
  std::string text;
  JsonWriter writer([&](std::string_view chunk) { text += chunk; });
  writer.BeginArray();
  EXPECT_THROW(writer.Number(std::nan("")), Ruvex::Core::Common::ArgumentException);
  EXPECT_THROW(writer.Number(-std::numeric_limits<double>::infinity()), Ruvex::Core::Common::ArgumentException);
  // The refused numbers must leave no comma or other trace behind, or the text would be [,1].
  writer.Number(1);
  writer.EndArray();
  writer.Flush();
  EXPECT_EQ(text, "[1]");
}

TEST(JsonWriter, TextsAreEscapedMinimally) {
  const struct {
    std::string value;
    std::string json;
  } cases[] = {
      {"日本語<>&'", "\"日本語<>&'\""},
      {"a\tb\nc\rd\be\ff", R"("a\tb\nc\rd\be\ff")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001F\u007F")"},
      {"\xC2\x85", R"("\u0085")"},                   // a C1 control
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},  // outside the basic plane, as UTF-8
      {"\u2028", "\"\u2028\""},
      {"bad\xFFtext", "\"bad\xEF\xBF\xBDtext\""},  // invalid UTF-8 becomes U+FFFD
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
      // Escapes at either end, side by side, and between runs of plain text.
      {"", R"("")"},
      {"\"", R"("\"")"},
      {"\\\"\n\x01", R"("\\\"\n\u0001")"},
      {"\"plain text run\\", R"("\"plain text run\\")"},
      {"ab\xC3\xA9"
       "cd\xFF\x80"
       "ef\tgh",
       "\"ab\xC3\xA9"
       "cd\xEF\xBF\xBD\xEF\xBF\xBD"
       "ef\\tgh\""},
  };
  // In the last case the bytes FF and 80 each become their own U+FFFD. Its literals are split
  // because a hex escape would swallow a following c, d, e or f.
  for (const auto& c : cases) EXPECT_EQ(JsonText([&](JsonWriter& w) { w.String(c.value); }), c.json);
}

TEST(JsonWriter, PlacesCommasAndHandsOnTextInChunks) {
  std::vector<std::size_t> chunks;
  std::string text;
  JsonWriter writer(
      [&](std::string_view chunk) {
        chunks.push_back(chunk.size());
        text += chunk;
      },
      16);
  writer.BeginObject();
  writer.Key("list");
  writer.BeginArray();
  for (int i = 0; i < 20; ++i) writer.Integer(i);
  writer.BeginObject();
  writer.EndObject();
  writer.BeginArray();
  writer.EndArray();
  writer.EndArray();
  writer.Key("flag");
  // An empty optional is written as null.
  writer.Bool(std::optional<bool>());
  writer.EndObject();
  writer.Flush();
  EXPECT_EQ(text, R"({"list":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,{},[]],"flag":null})");
  // The text is 78 bytes long, so chunks of fewer than 32 bytes must number at least three.
  ASSERT_GT(chunks.size(), 2u);
  // A chunk may overshoot the limit of 16 by the piece that crossed it. The last one is left out,
  // being whatever Flush found pending.
  for (std::size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_LT(chunks[i], 16u + 16u);
}

// A text is handed on whole, however long, once its closing quote is in.
TEST(JsonWriter, HandsOnATextWholeInItsChunk) {
  std::vector<std::string> chunks;
  JsonWriter writer([&](std::string_view chunk) { chunks.emplace_back(chunk); }, 16);
  writer.BeginArray();
  writer.String("a text longer than a chunk, with \"quotes\"");
  writer.String("b");
  writer.EndArray();
  writer.Flush();
  // The first text passes 16 bytes long before its end, yet is cut only after its closing quote.
  // The comma travels with the next value, and the five bytes of the second chunk wait for Flush.
  const std::vector<std::string> expected = {R"(["a text longer than a chunk, with \"quotes\"")", R"(,"b"])"};
  EXPECT_EQ(chunks, expected);
}
