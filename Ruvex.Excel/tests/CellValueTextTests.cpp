/*
 * Pins down two conversions with tables of input and expected result: NumericText::Normalize,
 * which rewrites a number and hands other text back unchanged, and DateSystem::ToSerial, which
 * turns a date, a time or both into a serial number or gives nullopt. The tests share no state,
 * and a failing row prints its input.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/DateSystem.h"
#include "Ruvex.Excel/NumericText.h"

namespace Ruvex::Excel {
namespace {

TEST(CellValueTextTests, NumbersTakeTheirShortestRoundTripText) {
  // Exponents begin at 1E+15 and at 1E-05, so 100000000000000 and 0.0001 stay plain. "1e400" lies
  // beyond a double and comes back as it was.
  const std::pair<const char*, const char*> cases[] = {
      {"1.0", "1"},         {"1.50", "1.5"},          {"2.5E-3", "0.0025"},   {"1E+3", "1000"},
      {"1E+15", "1E+15"},   {"1e15", "1E+15"},        {"0.00001", "1E-05"},   {"0.0001", "0.0001"},
      {"abc", "abc"},       {"-0", "0"},              {"0", "0"},             {"100000000000000", "100000000000000"},
      {"123456789012345", "123456789012345"},         {"0.30000000000000004", "0.30000000000000004"},
      {"1.5E+20", "1.5E+20"}, {" +7 ", "7"},          {"-2.50", "-2.5"},      {".5", "0.5"},
      {"5.", "5"},          {"1,000", "1,000"},       {"1e", "1e"},           {"", ""},
      {"1e400", "1e400"},   {"123456789012345678", "1.2345678901234568E+17"}, {"1E-300", "1E-300"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NumericText::Normalize(in), out) << in;
}

TEST(CellValueTextTests, DatesBecomeSerialNumbers) {
  // The first flag moves the epoch: 2024-01-15 is 45306 or 43844, 1462 days apart. With the
  // second, 1900-02-28 is 59 and 1900-03-01 is 61, which leaves 60 to Excel's 29 February 1900;
  // without it 1900-02-28 is 60.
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
