// Weights as adjust takes them: labels of rows and columns merged into the
// earlier factors of a sheet, each refusal with its exact text, and the used
// range of each side (from the sheet's snapshot) as the limit.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Arguments/WeightParse.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp {
namespace {

using Core::Comparison::Axis;
using Core::Comparison::SheetWeightFactors;
using Core::Comparison::WeightFactorMap;
using Results::TextMap;
using Tools::SheetWeightsInput;
using Factors = std::map<int, double>;

// Swapping in "(accepted)" for the default text lets a table row expect acceptance in the same
// column as a refusal's message, so accepted and refused cases share one loop.
std::string WeightRefusalOf(const std::function<void()>& call) { return Testing::RefusalOf(call, "(accepted)"); }

// A compared sheet with these used extents: rows A, rows B, columns A, columns B.
UseCase::SheetSnapshot SheetOf(int rowsA, int rowsB, int columnsA, int columnsB, std::string state = "changed") {
  // Fields not set here keep their defaults. A side's count of 0 stands for a sheet without used
  // rows or columns on that side, which the range tests rely on.
  UseCase::SheetSnapshot snapshot;
  snapshot.nameA = "Sheet1";
  snapshot.nameB = "Sheet1";
  snapshot.state = std::move(state);
  snapshot.rows.countA = rowsA;
  snapshot.rows.countB = rowsB;
  snapshot.columns.countA = columnsA;
  snapshot.columns.countB = columnsB;
  return snapshot;
}

// Labels count from 1 and indexes from 0, so row "3" lands on 2. Column letters are read in base
// 26 without a zero: "aa" is 1 * 26 + 1 = 27, index 26. Blanks around a label are dropped.
TEST(WeightParse, LabelsBecomeZeroBasedIndexes) {
  // "C" and "c", or "4" and "04", are different keys of the given map but one index, so the entry
  // given last decides. The last case also needs the given order to survive: sorted by text, "04"
  // would come before "4" and 3.0 would win.
  const struct {
    const char* name;
    TextMap<double> given;
    Axis axis;
    Factors expected;
  } cases[] = {
      {"row numbers, blanks and a plus sign",
       {{"3", 2.0}, {" 5 ", 0.5}, {"+7", 1.0}},
       Axis::Row,
       {{2, 2.0}, {4, 0.5}, {6, 1.0}}},
      {"zero ignores the line", {{"1", 0.0}}, Axis::Row, {{0, 0.0}}},
      {"column letters in either case", {{"A", 3.0}, {" aa ", 1.5}}, Axis::Column, {{0, 3.0}, {26, 1.5}}},
      {"the later of C and c wins", {{"C", 3.0}, {"c", 0.25}}, Axis::Column, {{2, 0.25}}},
      {"the later of 4 and 04 wins", {{"4", 3.0}, {"04", 5.0}}, Axis::Row, {{3, 5.0}}},
  };
  for (const auto& c : cases) {
    // Starting from the empty map makes the result hold the given labels alone, and the limit of
    // 100 lies beyond every index in the table.
    const auto merged = WeightParse::Merge(c.given, WeightFactorMap::Empty(), c.axis, "A", 100, "Sheet1");
    EXPECT_EQ(*merged, c.expected) << c.name;
  }
}

TEST(WeightParse, WeightsAccumulateAndNothingGivenKeepsThePreviousMap) {
  const WeightFactorMap previous(Factors{{2, 3.0}, {5, 0.5}});
  // Identity is compared, not content: with no weights given, the caller gets the very same map
  // back, not an equal copy.
  EXPECT_EQ(WeightParse::Merge(std::nullopt, previous, Axis::Column, "A", 10, "S").Identity(), previous.Identity());
  // "D" is index 3 and joins as a new entry, "F" is index 5 and replaces 0.5 with 1.0, while index
  // 2 is not mentioned and keeps 3.0.
  const auto merged = WeightParse::Merge(TextMap<double>{{"D", 2.0}, {"F", 1.0}}, previous, Axis::Column, "A", 10, "S");
  EXPECT_EQ(*merged, (Factors{{2, 3.0}, {3, 2.0}, {5, 1.0}}));
  EXPECT_EQ(*previous, (Factors{{2, 3.0}, {5, 0.5}})) << "the earlier map is only read";
}

TEST(WeightParse, RefusalsQuoteTheLabelAsWritten) {
  // The call is only built here and runs later in the loop, so label and factor are captured by
  // value; references would dangle once this lambda has returned.
  const auto row = [](std::string label, double factor) {
    return [=] { WeightParse::Merge(TextMap<double>{{label, factor}}, {}, Axis::Row, "A", 100, "Sheet1"); };
  };
  const auto column = [](std::string label, double factor) {
    return [=] { WeightParse::Merge(TextMap<double>{{label, factor}}, {}, Axis::Column, "A", 100, "Sheet1"); };
  };
  // Shared by every factor refusal. The label in quotes goes before it and the factor, formatted
  // as text, after it, so the cases also fix spellings such as "-1E-05" and "∞".
  const std::string advice = "の重みは 0 以上の数で指定してください（0 で無視・1 超で重視）: ";
  // Labels are quoted with their blanks and their case, although parsing ignores both. 4294967297
  // is 2^32 + 1: cut to 32 bits it would become 1 and pass as the first row, so it has to be
  // refused as a label.
  const struct {
    const char* name;
    std::function<void()> call;
    std::string expected;
  } cases[] = {
      {"row 0", row("0", 1), "行番号として不正です: '0'"},
      {"row -1", row("-1", 1), "行番号として不正です: '-1'"},
      {"row 3.5", row("3.5", 1), "行番号として不正です: '3.5'"},
      {"row x", row("x", 1), "行番号として不正です: 'x'"},
      {"row blank", row("  ", 1), "行番号として不正です: '  '"},
      {"row beyond 32 bits", row("4294967297", 1), "行番号として不正です: '4294967297'"},
      {"column digits", column("1", 1), "列記号として不正です: '1'"},
      {"column mixed", column(" C3 ", 1), "列記号として不正です: ' C3 '"},
      {"column empty", column("", 1), "列記号として不正です: ''"},
      {"negative factor", row(" 3", -0.5), "行番号 ' 3' " + advice + "-0.5"},
      {"tiny negative factor", column("c", -1e-5), "列記号 'c' " + advice + "-1E-05"},
      {"infinite factor", row("3", std::numeric_limits<double>::infinity()), "行番号 '3' " + advice + "∞"},
      {"no number", column("C", std::nan("")), "列記号 'C' " + advice + "NaN"},
      // The form of the label is checked before its factor.
      {"bad label and factor", row("x", -1), "行番号として不正です: 'x'"},
  };
  for (const auto& c : cases) EXPECT_EQ(WeightRefusalOf(c.call), c.expected) << c.name;
}

TEST(WeightParse, EachSideIsCheckedAgainstItsOwnUsedRange) {
  // Snapshot and input are copied into the returned call because the temporaries from the table
  // are gone when it runs. The earlier factors are empty, so a refusal can come from the input
  // alone.
  const auto merge = [](UseCase::SheetSnapshot snapshot, SheetWeightsInput input) {
    return [=] { WeightParse::Merge("Sheet1", snapshot, SheetWeightFactors{}, input); };
  };
  // The limit is the side's own count: row 120 fails on A with 100 rows even though B has 200, and
  // AA, the 27th column, fails against 26. With no used rows even row 1 is refused, and the
  // message still names 行1 as the end. For a sheet in one file only the counts of 0 are not
  // applied, so the last row and column of an Excel sheet pass.
  const struct {
    const char* name;
    std::function<void()> call;
    std::string expected;
  } cases[] = {
      {"row past side A", merge(SheetOf(100, 200, 5, 5), {.rowWeightsA = TextMap<double>{{"120", 2}}}),
       "シート 'Sheet1' の行の重みの A 側 行120 が使用範囲外です（A は 行1〜行100）。"},
      {"last used row", merge(SheetOf(100, 200, 5, 5), {.rowWeightsA = TextMap<double>{{"100", 2}}}), "(accepted)"},
      {"column past side B", merge(SheetOf(5, 5, 30, 26), {.columnWeightsB = TextMap<double>{{"AA", 2}}}),
       "シート 'Sheet1' の列の重みの B 側 AA列 が使用範囲外です（B は A列〜Z列）。"},
      // Valid on side A, outside side B: both-sides weights are checked per side.
      {"both sides, B narrower", merge(SheetOf(5, 5, 10, 2), {.columnWeights = TextMap<double>{{"C", 2}}}),
       "シート 'Sheet1' の列の重みの B 側 C列 が使用範囲外です（B は A列〜B列）。"},
      {"both sides, A first", merge(SheetOf(1, 1, 1, 1), {.rowWeights = TextMap<double>{{"2", 2}}}),
       "シート 'Sheet1' の行の重みの A 側 行2 が使用範囲外です（A は 行1〜行1）。"},
      {"no used rows", merge(SheetOf(0, 4, 5, 5), {.rowWeightsA = TextMap<double>{{"1", 2}}}),
       "シート 'Sheet1' の行の重みの A 側 行1 が使用範囲外です（A は 行1〜行1）。"},
      // Columns are merged before rows: the column refusal is the one reported.
      {"columns before rows",
       merge(SheetOf(1, 1, 1, 1),
             {.columnWeightsA = TextMap<double>{{"B", 2}}, .rowWeightsA = TextMap<double>{{"9", 2}}}),
       "シート 'Sheet1' の列の重みの A 側 B列 が使用範囲外です（A は A列〜A列）。"},
      {"only on side A", merge(SheetOf(0, 0, 0, 0, "onlyA"), {.rowWeights = TextMap<double>{{"1048576", 2}}}),
       "(accepted)"},
      {"only on side B", merge(SheetOf(0, 0, 0, 0, "onlyB"), {.columnWeightsB = TextMap<double>{{"XFD", 2}}}),
       "(accepted)"},
  };
  for (const auto& c : cases) EXPECT_EQ(WeightRefusalOf(c.call), c.expected) << c.name;
}

// Weights for both sides are applied first and those for one side on top, so the narrower setting
// wins whatever the earlier factors were.
TEST(WeightParse, OneSideWeightsOverrideBothSidesWeightsOfTheSameLine) {
  SheetWeightFactors previous;
  previous.RowFactorsB = WeightFactorMap(Factors{{0, 4.0}});
  // Designated initializers must follow the declaration order of the fields, so the order here
  // says nothing about the order of merging.
  const SheetWeightsInput input{.columnWeights = TextMap<double>{{"B", 2.0}},
                                .rowWeights = TextMap<double>{{"2", 3.0}},
                                .columnWeightsB = TextMap<double>{{"B", 0.0}},
                                .rowWeightsA = TextMap<double>{{"2", 5.0}}};
  // Row "2" is index 1: both sides get 3.0, then A alone is raised to 5.0. Column "B" gets 2.0 on
  // both sides, then 0.0 on B.
  const auto factors = WeightParse::Merge("Sheet1", SheetOf(10, 10, 10, 10), previous, input);
  EXPECT_EQ(*factors.ColumnFactorsA, (Factors{{1, 2.0}}));
  EXPECT_EQ(*factors.ColumnFactorsB, (Factors{{1, 0.0}}));
  EXPECT_EQ(*factors.RowFactorsA, (Factors{{1, 5.0}}));
  // The earlier factor of row index 0 survives on B beside the new entry; A had no earlier factors
  // and so holds only its own.
  EXPECT_EQ(*factors.RowFactorsB, (Factors{{0, 4.0}, {1, 3.0}}));
}

}  // namespace
}  // namespace Ruvex::Mcp
