#pragma once
// Every switch and constant of one comparison. An immutable record: build one,
// change members of a copy, never change one that was handed on. Maps and
// lists are shared, never copied, and compare by identity, so a copy shares
// them with its source and two default-built options are equal.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Ruvex.Core/Common/SharedCollection.h"
#include "Ruvex.Core/Comparison/Alignment/MemoryMode.h"
#include "Ruvex.Core/Comparison/Pins/AntiPin.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"
#include "Ruvex.Core/Comparison/Pins/SheetPins.h"
#include "Ruvex.Core/Comparison/Pins/SheetWeightFactors.h"
#include "Ruvex.Core/Comparison/Pins/WeightFactorMap.h"

namespace Ruvex::Core::Comparison {

// Keyed by the A sheet's name.
using PerSheetWeightFactorsMap = Common::SharedCollection<std::map<std::string, SheetWeightFactors>>;
using PerSheetPinsMap = Common::SharedCollection<std::map<std::string, SheetPins>>;

struct ComparisonOptions {
  // Rows (columns) may be inserted or deleted; false pairs them by index.
  bool ConsiderRowGaps = true;
  bool ConsiderColumnGaps = true;
  // Row/column alternation runs while its step counter is below max(1, this).
  int MaxRcIterations = 10;
  // Run the alternation in both orders and keep the cheaper result.
  bool TryBothOrders = false;
  // Internal: realign rows before columns in one alternation step.
  bool RowsFirst = false;
  // Cell weights include the rarity of each value; comments and links weigh in.
  bool UseRarityWeight = true;
  // Internal: cap of a value's rarity by its description length; <= 0 removes it.
  double RarityLengthCap = 1.0;
  // Sheets and files also pair by similar names.
  bool EnableFuzzyNameMatching = true;
  // A cell's comparison key is its formula when it has one.
  bool CompareByFormula = false;
  // Book comparisons also compare defined names, VBA modules and queries.
  bool CompareExtras = false;
  WeightFactorMap ColumnWeightFactorsA;
  WeightFactorMap ColumnWeightFactorsB;
  WeightFactorMap RowWeightFactorsA;
  WeightFactorMap RowWeightFactorsB;
  // Replaces the four factor maps for the sheet pair of that A sheet.
  PerSheetWeightFactorsMap PerSheetWeightFactors;
  PinMap RowPins;
  PinMap ColumnPins;
  AntiPinList RowAntiPins;
  AntiPinList ColumnAntiPins;
  // Replaces the four pin members for the sheet pair of that A sheet.
  PerSheetPinsMap PerSheetPins;
  bool DetectMoves = true;
  // Matched pairs agreeing less than this are offered to move detection; <= 0 offers none.
  double WeakMatchReleaseFloor = 0.0;
  // Largest (A candidates) x (B candidates) that releasing weak matches may reach; <= 0: no limit.
  std::int64_t MoveReleaseBudgetPairs = 25'000'000;
  double MoveFloor = 0.3;
  double MoveOpenCost = 0.05;
  double MoveMinAgreeRarity = 3.0;
  double MoveDiffPenalty = 3.0;
  Comparison::MemoryMode MemoryMode = Comparison::MemoryMode::Fast;
  std::int64_t SaveMemoryBandBudgetBytes = 268'435'456;
  // Internal: skip the banded attempt.
  bool DisableBandedSolve = false;
  // Internal: runs of empty lines longer than this are compressed before alignment.
  int EmptyRunThreshold = 256;

  // One shared instance with every member at its default; derive new options from copies.
  static const ComparisonOptions& Default();

  // "ComparisonOptions { ConsiderRowGaps = True, ... }": the public members only.
  std::string ToString() const;
  std::size_t Hash() const noexcept;

  // Doubles are equal when both are NaN.
  friend bool operator==(const ComparisonOptions& a, const ComparisonOptions& b) noexcept;
};

}  // namespace Ruvex::Core::Comparison

template <>
struct std::hash<Ruvex::Core::Comparison::ComparisonOptions> {
  std::size_t operator()(const Ruvex::Core::Comparison::ComparisonOptions& o) const noexcept { return o.Hash(); }
};
