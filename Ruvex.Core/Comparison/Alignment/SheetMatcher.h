#pragma once
// Aligns the rows and the columns of two sheets together. The cost of
// pairing two rows depends on which columns are paired and conversely, so the
// axes are realigned alternately, each given the other's current pairing,
// until a full step changes nothing or the step bound is reached. Optionally
// both orders of alternation run and the cheaper end result wins.

#include <optional>
#include <utility>

#include "Ruvex.Core/Comparison/Alignment/AxisConstraints.h"
#include "Ruvex.Core/Comparison/Alignment/ILineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemorySwitch.h"
#include "Ruvex.Core/Comparison/Alignment/MatchProgress.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison {

class SheetMatcher {
 public:
  // (row pairing, column pairing)
  using Pairings = std::pair<Matching::Pairing, Matching::Pairing>;

  // The last solve of each axis within one Match. A solve depends only on the
  // other axis's pairing and the axis's memory settings, so asking again with
  // the same ones (the step that confirms convergence does) gives its answer back.
  class SolveMemo;

  static Pairings Match(const SheetGrid& gridA, const SheetGrid& gridB, const ComparisonOptions& options,
                        ILineCostModel& costModel, MatchProgress* progress, LowMemorySwitch* lowMemory);

  static Pairings Step(const SheetGrid& gridA, const SheetGrid& gridB, const ComparisonOptions& options,
                       ILineCostModel& costModel, const Matching::Pairing& rows, const Matching::Pairing& columns,
                       bool rowsFirst, MatchProgress* progress, const AxisConstraints* rowConstraints,
                       const AxisConstraints* columnConstraints, LowMemorySwitch& lowMemory, SolveMemo* memo = nullptr);

  static Pairings DescendFrom(const SheetGrid& gridA, const SheetGrid& gridB, const ComparisonOptions& options,
                              ILineCostModel& costModel, Matching::Pairing rows, Matching::Pairing columns,
                              bool rowsFirst, int firstStep, MatchProgress* progress,
                              const AxisConstraints* rowConstraints, const AxisConstraints* columnConstraints,
                              LowMemorySwitch& lowMemory, SolveMemo* memo = nullptr);

  static Matching::Pairing Solve(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB,
                                 const Matching::Pairing* otherPairing, bool considerGaps,
                                 const ComparisonOptions& options, ILineCostModel& costModel, MatchProgress* progress,
                                 const AxisConstraints* constraints, LowMemorySwitch& lowMemory,
                                 SolveMemo* memo = nullptr);

  // Every cell charged once: in its matched row pair, its unpaired row or its unpaired column.
  static double TotalCost(const SheetGrid& gridA, const SheetGrid& gridB, const Pairings& pairings,
                          ILineCostModel& costModel);

  static bool Same(const Matching::Pairing& x, const Matching::Pairing& y) noexcept { return x == y; }

 private:
  // The answer of Match for two equal sheets, when it is sure without solving.
  static std::optional<Pairings> MatchEqualSheets(const SheetGrid& gridA, const SheetGrid& gridB,
                                                  const ComparisonOptions& options, ILineCostModel& costModel,
                                                  MatchProgress* progress, const LowMemorySwitch& lowMemory);
};

}  // namespace Ruvex::Core::Comparison
