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

  // What every solve of one Match shares: the sheets, the options and cost
  // model, progress, the constraints of both axes and the low-memory switch.
  struct MatchContext {
    const SheetGrid& GridA;
    const SheetGrid& GridB;
    const ComparisonOptions& Options;
    ILineCostModel& CostModel;
    MatchProgress* Progress = nullptr;
    const AxisConstraints* RowConstraints = nullptr;
    const AxisConstraints* ColumnConstraints = nullptr;
    LowMemorySwitch& LowMemory;
    SolveMemo* Memo = nullptr;
    // Whether solves that do not see each other may run side by side.
    bool SideBySide = false;

    const AxisConstraints* ConstraintsOf(Axis axis) const noexcept {
      return axis == Axis::Row ? RowConstraints : ColumnConstraints;
    }
  };

  // One alternation: both axes solved, each given the other's newest pairing.
  static Pairings Step(const MatchContext& context, const Matching::Pairing& rows, const Matching::Pairing& columns,
                       bool rowsFirst);

  // Steps from `firstStep` until one changes nothing or the step bound is reached.
  static Pairings DescendFrom(const MatchContext& context, Matching::Pairing rows, Matching::Pairing columns,
                              bool rowsFirst, int firstStep);

  static Matching::Pairing Solve(const MatchContext& context, Axis axis, const Matching::Pairing* otherPairing,
                                 bool considerGaps);

  // One axis solve given the other axis's pairing (or none).
  struct SolveRequest {
    Axis Which;
    const Matching::Pairing* Other;
    bool ConsiderGaps;
  };
  // What SolveSideBySide answers, in the order of its requests.
  struct SideBySideAnswers {
    Matching::Pairing First, Second;
    // With `thenCross`: the other axis solved given First's answer, and given Second's.
    Matching::Pairing FirstCross, SecondCross;
  };
  // Two solves of different axes that do not see each other's answer, run side
  // by side; with `thenCross` each is followed, on its own thread, by the
  // solve of the other axis given its answer. Answers, memo and progress as if
  // they had run in turn: first, second, second's cross, first's cross.
  // Absent when they must run in turn instead (the context does not allow it,
  // an answer is known already, or one fell back or ran short of memory, which
  // running in turn may avoid and which changes the later solves of its axis);
  // nothing is kept then.
  static std::optional<SideBySideAnswers> SolveSideBySide(const MatchContext& context, const SolveRequest& first,
                                                          const SolveRequest& second, bool thenCross = false);

  // Side by side, two solves hold two problems at once: only with a processor
  // to spare, sheets neither tiny nor huge, and room for the second problem.
  static bool AllowsSideBySide(const SheetGrid& gridA, const SheetGrid& gridB, ILineCostModel& costModel);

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
