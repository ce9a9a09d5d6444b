#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "Ruvex.Excel/Ooxml/DateSystem.h"
#include "Ruvex.Excel/Ooxml/NumericText.h"

namespace Ruvex::Excel {
namespace {

TEST(CellValueTextTests, NumbersTakeTheirShortestRoundTripText) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.0", "1"},
      {"1.50", "1.5"},
      {"2.5E-3", "0.0025"},
      {"1E+3", "1000"},
      {"1E+15", "1E+15"},
      {"1e15", "1E+15"},
      {"0.00001", "1E-05"},
      {"0.0001", "0.0001"},
      {"abc", "abc"},
      {"-0", "0"},
      {"0", "0"},
      {"100000000000000", "100000000000000"},
      {"123456789012345", "123456789012345"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"1.5E+20", "1.5E+20"},
      {" +7 ", "7"},
      {"-2.50", "-2.5"},
      {".5", "0.5"},
      {"5.", "5"},
      {"1,000", "1,000"},
      {"1e", "1e"},
      {"", ""},
      {"1e400", "1e400"},
      {"123456789012345678", "1.2345678901234568E+17"},
      {"1E-300", "1E-300"},
      // Zeros that end a fraction.
      {"553.60", "553.6"},
      {"12.000", "12"},
      {"-0.00", "0"},
      {"0.0500", "0.05"},
      {"00.50", "0.5"},
      {".50", "0.5"},
      {"0.000050", "5E-05"},
      {"1234567890123456.0", "1234567890123456"},
  };
  // The form without a string of its own gives the same, one scratch serving
  // every case in turn (in both orders, so that each follows a long and a
  // short text).
  std::string scratch;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto& [in, out] = cases[round == 0 ? i : std::size(cases) - 1 - i];
      EXPECT_EQ(NumericText::Normalize(in), out) << in;
      EXPECT_EQ(NumericText::Normalize(in, scratch), out) << in;
    }
  }
}

// Every finite double reads back from its text, and the text is never longer
// than the shortest round-trip digits need.
TEST(CellValueTextTests, ShortestTextReadsBackExactly) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = rng();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    if (i % 2) value = std::ldexp(static_cast<double>(rng() % 100000000), static_cast<int>(rng() % 80) - 60);
    const std::string text = NumericText::Shortest(value);
    const std::optional<double> back = NumericText::Parse(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, value == 0 ? 0.0 : value) << text;
    char shortest[64];
    auto end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
    std::string digits;
    for (char* p = shortest; p < end && *p != 'e'; ++p) {
      if (*p >= '0' && *p <= '9') digits += *p;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::size_t significant = 0;
    bool leading = true;
    for (char c : text.substr(0, text.find('E'))) {
      if (c < '0' || c > '9') continue;
      if (c != '0') leading = false;
      if (!leading) ++significant;
    }
    EXPECT_LE(significant, std::max<std::size_t>(digits.size(), 16)) << text;
  }
}

// Texts that are already in shortest form are taken as they stand: random
// decimal texts must normalise exactly as a full conversion would.
TEST(CellValueTextTests, NormalizeAgreesWithFullConversion) {
  std::mt19937_64 rng(7);
  const char alphabet[] = "0000123456789..-e";
  std::string scratch;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = 1 + static_cast<int>(rng() % 20);
    for (int k = 0; k < length; ++k) {
      // Mostly digits, now and then a point, a sign or an exponent mark.
      text += rng() % 4 ? static_cast<char>('0' + rng() % 10) : alphabet[rng() % (sizeof alphabet - 1)];
    }
    const std::optional<double> value = NumericText::Parse(text);
    const std::string expected = value ? NumericText::Shortest(*value) : text;
    EXPECT_EQ(NumericText::Normalize(text), expected) << text;
    EXPECT_EQ(NumericText::Normalize(text, scratch), expected) << text;
  }
}

TEST(CellValueTextTests, DatesBecomeSerialNumbers) {
  const DateSystem d1900{false, true}, d1904{true, true}, noCompat{false, false};
  struct Case {
    const DateSystem* system;
    const char* iso;
    std::optional<std::string> serial;
  } cases[] = {
      {&d1900, "2024-01-15", "45306"},
      {&d1900, "2024-01-15T00:00:00Z", "45306"},
      {&d1900, "1900-02-28", "59"},
      {&d1900, "1900-03-01", "61"},
      {&d1900, "1899-12-31", "0"},
      {&d1900, "1899-12-30", "0"},
      {&d1900, "1899-12-29", std::nullopt},
      {&noCompat, "1900-02-28", "60"},
      {&d1900, "2024-01-15T12:00:00", "45306.5"},
      {&d1900, "T06:00:00", "0.25"},
      {&d1900, "06:00", "0.25"},
      {&d1900, "2024-01-15T08:00:00", "45306.333333333336"},
      {&d1900, "2024-01-15T12:00:00.5", "45306.500005787035"},
      {&d1904, "2024-01-15", "43844"},
      {&d1900, "2024-01-15T12:00:00+09:00", std::nullopt},
      {&d1900, "2023-02-29", std::nullopt},
      {&d1900, "2024-1-15", std::nullopt},
      {&d1900, "T24:00:00", std::nullopt},
      {&d1900, "12:00:6", std::nullopt},
      {&d1900, "12:00:60", std::nullopt},
      {&d1900, "12:00:00.", std::nullopt},
      {&d1900, "T", std::nullopt},
      {&d1900, " 2024-01-15 ", "45306"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.system->ToSerial(c.iso), c.serial) << c.iso;
}

}  // namespace
}  // namespace Ruvex::Excel
