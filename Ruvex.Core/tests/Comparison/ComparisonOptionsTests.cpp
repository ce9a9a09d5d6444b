/*
 * Checks the comparison options and the small types they hold: pin maps, anti-pins and weight
 * factors. It pins the default values, the text form, the errors for bad arguments and the meaning
 * of equality. Maps and lists are compared by identity and not by content, so two options are
 * equal only if they share the same ones, and default-built objects get theirs from common empty
 * instances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Common::ArgumentOutOfRangeException;

TEST(ComparisonOptions, Defaults) {
  const ComparisonOptions o;
  EXPECT_TRUE(o.ConsiderRowGaps && o.ConsiderColumnGaps);
  EXPECT_EQ(o.MaxRcIterations, 10);
  EXPECT_FALSE(o.TryBothOrders || o.RowsFirst);
  EXPECT_TRUE(o.UseRarityWeight);
  EXPECT_EQ(o.RarityLengthCap, 1.0);
  EXPECT_TRUE(o.EnableFuzzyNameMatching);
  EXPECT_FALSE(o.CompareByFormula || o.CompareExtras);
  EXPECT_TRUE(o.ColumnWeightFactorsA.empty() && o.RowWeightFactorsB.empty() && o.PerSheetWeightFactors.empty());
  EXPECT_TRUE(o.RowPins.empty() && o.ColumnPins.empty() && o.RowAntiPins.empty() && o.ColumnAntiPins.empty());
  EXPECT_TRUE(o.PerSheetPins.empty());
  EXPECT_TRUE(o.DetectMoves);
  EXPECT_EQ(o.WeakMatchReleaseFloor, 0.0);
  EXPECT_EQ(o.MoveReleaseBudgetPairs, 25'000'000);
  EXPECT_EQ(o.MoveFloor, 0.3);
  EXPECT_EQ(o.MoveOpenCost, 0.05);
  EXPECT_EQ(o.MoveMinAgreeRarity, 3.0);
  EXPECT_EQ(o.MoveDiffPenalty, 3.0);
  EXPECT_EQ(o.MemoryMode, MemoryMode::Fast);
  EXPECT_EQ(o.SaveMemoryBandBudgetBytes, 268'435'456);
  EXPECT_FALSE(o.DisableBandedSolve);
  EXPECT_EQ(o.EmptyRunThreshold, 256);

  // Every default-built record shares the same empties.
  EXPECT_EQ(o.RowPins, SheetPins::Empty().RowPins);
  // Rows are compared with columns, and below B with A, on purpose: with equality by identity this
  // holds only if one empty instance serves them all.
  EXPECT_EQ(o.RowAntiPins, SheetPins::Empty().ColumnAntiPins);
  EXPECT_EQ(o.ColumnWeightFactorsB, SheetWeightFactors::Empty().RowFactorsA);
}

TEST(ComparisonOptions, EqualityIsMemberwiseWithListsByIdentity) {
  const ComparisonOptions a;
  ComparisonOptions b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.Hash(), b.Hash());
  b.CompareByFormula = true;
  EXPECT_NE(a, b);

  ComparisonOptions c, d;
  c.RowPins = PinMap{{1, 2}};
  d.RowPins = PinMap{{1, 2}};
  EXPECT_NE(c, d);  // equal contents, separate maps
  // Assigning the map shares it, and only that makes the two options equal.
  d.RowPins = c.RowPins;
  EXPECT_EQ(c, d);

  // NaN is not equal to itself under ==, so the options need another comparison for doubles, or an
  // object holding NaN would differ from its own copy.
  c.MoveFloor = d.MoveFloor = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(c, d);
  d.EmptyRunThreshold = 10;  // internal members count too
  EXPECT_NE(c, d);
}

TEST(ComparisonOptions, TextListsThePublicMembers) {
  const std::string text = ComparisonOptions().ToString();
  EXPECT_EQ(
      text.rfind("ComparisonOptions { ConsiderRowGaps = True, ConsiderColumnGaps = True, MaxRcIterations = 10, ", 0),
      0u);
  std::vector<std::string> names;
  // Collects the member names: from each " = " it goes back to the nearest space or brace, so "{
  // ConsiderRowGaps = True" yields ConsiderRowGaps. This works because no default value contains "
  // = " itself.
  for (auto at = text.find(" = "); at != std::string::npos; at = text.find(" = ", at + 3)) {
    const auto start = text.find_last_of(" {", at - 1) + 1;
    names.push_back(text.substr(start, at - start));
  }
  ASSERT_EQ(names.size(), 27u);
  EXPECT_EQ(names.back(), "SaveMemoryBandBudgetBytes");
  EXPECT_NE(text.find("MoveOpenCost = 0.05, "), std::string::npos);
  EXPECT_NE(text.find("MemoryMode = Fast, "), std::string::npos);
  // 39 is the length of the expected tail: 25 for the name, 3 for " = ", 9 for the digits and 2
  // for " }".
  EXPECT_EQ(text.substr(text.size() - 39), "SaveMemoryBandBudgetBytes = 268435456 }");
  // These members count in equality, as EmptyRunThreshold showed above, but are left out of the
  // text.
  for (const char* internal : {"RowsFirst", "RarityLengthCap", "DisableBandedSolve", "EmptyRunThreshold"})
    EXPECT_EQ(text.find(internal), std::string::npos) << internal;
}

TEST(WeightFactorMap, RefusesFactorsThatAreNotFiniteOrAreNegative) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), -0.5};
  for (const double factor : bad) {
    try {
      // The valid entry comes first, so the check has to look past it. The name passed in must
      // come back in the exception, which lets a caller see which argument was refused.
      WeightFactorMap({{1, 2.0}, {3, factor}}, "rowFactorsA");
      FAIL() << factor;
    } catch (const ArgumentException& e) {
      EXPECT_EQ(e.ParamName(), "rowFactorsA");
    }
  }
  const WeightFactorMap ok({{1, 0.0}, {2, 2.5}});
  // Zero is an allowed factor and must stay distinct from a missing entry, which gives the neutral
  // 1.0.
  EXPECT_EQ(ok.FactorOf(1), 0.0);
  EXPECT_EQ(ok.FactorOf(2), 2.5);
  EXPECT_EQ(ok.FactorOf(7), 1.0);
}

TEST(AntiPin, ConstructionChecksAndEquality) {
  EXPECT_EQ(AntiPin::WholeA(3), AntiPin(3, std::nullopt));
  EXPECT_NE(AntiPin(3, std::nullopt), AntiPin(3, 0));
  // An absent side prints as nothing, which leaves two spaces before the brace.
  EXPECT_EQ(AntiPin(3, std::nullopt).ToString(), "AntiPin { A = 3, B =  }");
  try {
    AntiPin(std::nullopt, std::nullopt);
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.Message(), "アンチピンには A 側・B 側の少なくとも一方を指定してください。");
  }
  try {
    // Both sides are invalid, and the error names a, so A is checked first.
    AntiPin(-1, -1);
    FAIL();
  } catch (const ArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.ParamName(), "a");
  }
  try {
    AntiPin::WholeB(-4);
    FAIL();
  } catch (const ArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.ParamName(), "b");
  }
}

TEST(SheetPins, MapsCompareByIdentity) {
  // Both maps below are built from this one, so their contents are equal and only their identity
  // can tell them apart.
  const std::map<int, int> pins = {{1, 1}};
  const SheetPins a{PinMap(pins), PinMap(), AntiPinList(), AntiPinList()};
  const SheetPins b{PinMap(pins), PinMap(), AntiPinList(), AntiPinList()};
  EXPECT_NE(a, b);
  EXPECT_EQ(SheetPins::Empty(), SheetPins::Empty());
  EXPECT_EQ(SheetPins{}, SheetPins::Empty());
  // Maps print as arrows inside braces and lists in square brackets, so empty ones show as {} and
  // [].
  EXPECT_EQ(a.ToString(), "SheetPins { RowPins = { 1 -> 1 }, ColumnPins = {}, RowAntiPins = [], ColumnAntiPins = [] }");
}
