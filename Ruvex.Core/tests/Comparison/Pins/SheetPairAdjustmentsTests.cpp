/*
 * Checks how weights and pins set for one pair of sheets are folded into the comparison options.
 * They are either filed per sheet, under the A sheet's name and for matched pairs only, or written
 * directly into the options. On both routes row pins are left out when the row axis is fixed,
 * while the weights still count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Pairing;

namespace {
SheetPairAdjustments Adjusted(WeightFactorMap rowFactorsA, SheetPins pins = {}) {
  SheetPairAdjustments a;
  a.Weights.RowFactorsA = std::move(rowFactorsA);
  a.Pins = std::move(pins);
  return a;
}
}  // namespace

TEST(SheetPairAdjustments, ComputedFlags) {
  EXPECT_TRUE(SheetPairAdjustments::Empty().IsEmpty());
  SheetPairAdjustments antiOnly;
  // One anti-pin is enough to count as having pins, so the adjustments are not empty even without
  // weights.
  antiOnly.Pins.ColumnAntiPins = AntiPinList{AntiPin::WholeB(1)};
  EXPECT_TRUE(antiOnly.HasPins());
  EXPECT_FALSE(antiOnly.HasWeights());
  EXPECT_FALSE(antiOnly.IsEmpty());
}

TEST(SheetPairAdjustments, ApplyPerSheetKeysMatchedPairsByTheASheetName) {
  const std::vector<std::string> names = {"Data", "Old"};
  const ComparisonOptions options;
  // Only A sheet 0 and B sheet 1 are matched; -1 marks a side without a partner.
  const Pairing pairing = {{0, 1}, {1, -1}, {-1, 0}};

  // Adjustments of a pair the pairing leaves one-sided are ignored.
  SheetPairAdjustmentsMap unmatched = {{{1, 0}, Adjusted(WeightFactorMap({{0, 2.0}}))}};
  const ComparisonOptions same = SheetPairAdjustments::ApplyPerSheet(options, pairing, names, unmatched);
  EXPECT_EQ(same, options);
  EXPECT_EQ(same.PerSheetWeightFactors, options.PerSheetWeightFactors);

  // Row pins on a fixed row axis: the weights count, the pins do not.
  ComparisonOptions fixedRows;
  fixedRows.ConsiderRowGaps = false;
  SheetPins rowPinsOnly;
  rowPinsOnly.RowPins = PinMap{{1, 1}};
  const SheetPairAdjustmentsMap adjustments = {{{0, 1}, Adjusted(WeightFactorMap({{0, 2.0}}), rowPinsOnly)}};
  const auto applied = SheetPairAdjustments::ApplyPerSheet(fixedRows, pairing, names, adjustments);
  ASSERT_EQ(applied.PerSheetWeightFactors.size(), 1u);
  // Key (0, 1) is filed under names[0], which is "Data"; the B index plays no part in the name.
  EXPECT_EQ(applied.PerSheetWeightFactors->at("Data"), adjustments.at({0, 1}).Weights);
  EXPECT_TRUE(applied.PerSheetPins.empty());

  const auto withPins = SheetPairAdjustments::ApplyPerSheet(options, pairing, names, adjustments);
  ASSERT_EQ(withPins.PerSheetPins.size(), 1u);
  EXPECT_EQ(withPins.PerSheetPins->at("Data").RowPins, rowPinsOnly.RowPins);
}

TEST(SheetPairAdjustments, ApplyDirectReplacesWeightsAndPins) {
  ComparisonOptions options;
  options.RowWeightFactorsA = WeightFactorMap({{3, 4.0}});
  options.ColumnPins = PinMap{{1, 1}};
  options.PerSheetPins = PerSheetPinsMap{{"S", SheetPins{}}};
  // Even empty adjustments replace the direct weights and pins instead of merging with them, but
  // the per-sheet pins are left as they were.
  const auto cleared = SheetPairAdjustments::Empty().ApplyDirect(options);
  EXPECT_EQ(cleared.RowWeightFactorsA, WeightFactorMap::Empty());
  EXPECT_EQ(cleared.ColumnPins, PinMap::Empty());
  EXPECT_EQ(cleared.PerSheetPins, options.PerSheetPins);

  SheetPins pins;
  pins.ColumnPins = PinMap{{2, 3}};
  pins.RowPins = PinMap{{0, 0}};
  // The fixed row axis makes the row pin (0, 0) drop out below; the column pin is kept.
  options.ConsiderRowGaps = false;
  const auto direct = Adjusted(WeightFactorMap({{0, 0.5}}), pins).ApplyDirect(options);
  EXPECT_EQ(direct.RowWeightFactorsA->at(0), 0.5);
  EXPECT_EQ(direct.ColumnPins, pins.ColumnPins);
  EXPECT_EQ(direct.RowPins, PinMap::Empty());
}
