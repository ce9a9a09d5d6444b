// Pins and anti-pins as adjust takes them: 1-based rows and column letters to
// 0-based indexes, and the refusals, each naming the argument path.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Arguments/PinParse.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp {
namespace {

using Tools::ColumnPinInput;
using Tools::RowPinInput;

std::string PinRefusalOf(const std::function<void()>& call) { return Testing::RefusalOf(call, "(accepted)"); }

TEST(PinParse, IndexesAreZeroBased) {
  EXPECT_EQ(PinParse::RowIndex(1, "p"), 0);
  EXPECT_EQ(PinParse::RowIndex(1048576, "p"), 1048575);
  EXPECT_EQ(PinParse::ColumnIndex("A", "p"), 0);
  EXPECT_EQ(PinParse::ColumnIndex(" z ", "p"), 25);
  EXPECT_EQ(PinParse::ColumnIndex("aa", "p"), 26);
  EXPECT_EQ(PinParse::ColumnIndex("XFD", "p"), 16383);
  const auto pins = PinParse::RowPins(std::vector<RowPinInput>{{3, 5}, {1, 1}}, "p");
  const std::map<int, int> expected{{0, 0}, {2, 4}};
  EXPECT_EQ((std::map<int, int>(pins.begin(), pins.end())), expected);
  EXPECT_TRUE(PinParse::RowPins(std::nullopt, "p").empty());
}

TEST(PinParse, RefusalsNameTheArgumentPath) {
  const std::string rows = "sheetPins.Data.rowPins";
  const std::string cols = "sheetPins.Data.columnPins";
  const struct {
    const char* name;
    std::function<void()> call;
    std::string expected;
  } cases[] = {
      {"row 0", [&] { PinParse::RowIndex(0, rows); }, rows + " の行番号は 1 以上で指定してください: 0"},
      {"row -3", [&] { PinParse::RowIndex(-3, rows); }, rows + " の行番号は 1 以上で指定してください: -3"},
      {"empty letters", [&] { PinParse::ColumnIndex("", cols); }, cols + " の列記号として不正です: ''"},
      {"digits", [&] { PinParse::ColumnIndex(" A1 ", cols); }, cols + " の列記号として不正です: ' A1 '"},
      {"one-sided row pin",
       [&] {
         PinParse::RowPins(std::vector<RowPinInput>{{1, std::nullopt}}, rows);
       },
       rows + " の各要素には a（A 側行番号）と b（B 側行番号）の両方が必要です（片側のみの指定はアンチピン用）。"},
      {"repeated A row",
       [&] {
         PinParse::RowPins(std::vector<RowPinInput>{{4, 1}, {4, 2}}, rows);
       },
       rows + " に A 側 行4 が重複しています。"},
      {"one-sided column pin",
       [&] {
         PinParse::ColumnPins(std::vector<ColumnPinInput>{{std::nullopt, "B"}}, cols);
       },
       cols + " の各要素には a（A 側列記号）と b（B 側列記号）の両方が必要です（片側のみの指定はアンチピン用）。"},
      {"repeated A column",
       [&] {
         PinParse::ColumnPins(std::vector<ColumnPinInput>{{"C", "A"}, {"c ", "B"}}, cols);
       },
       cols + " に A 側 C列 が重複しています。"},
      {"empty row anti-pin",
       [&] {
         PinParse::RowAntiPins(std::vector<RowPinInput>{{std::nullopt, std::nullopt}}, rows);
       },
       rows + " の各要素には a・b の少なくとも一方が必要です（両方＝その対だけ禁止・片方のみ＝その行の全面禁止）。"},
      {"empty column anti-pin",
       [&] {
         PinParse::ColumnAntiPins(std::vector<ColumnPinInput>{{std::nullopt, std::nullopt}}, cols);
       },
       cols + " の各要素には a・b の少なくとも一方が必要です（両方＝その対だけ禁止・片方のみ＝その列の全面禁止）。"},
  };
  for (const auto& c : cases) EXPECT_EQ(PinRefusalOf(c.call), c.expected) << c.name;
  // One side of an anti-pin forbids the whole line.
  EXPECT_EQ(PinRefusalOf([&] {
              PinParse::RowAntiPins(std::vector<RowPinInput>{{std::nullopt, 2}}, rows);
            }),
            "(accepted)");
}

}  // namespace
}  // namespace Ruvex::Mcp
