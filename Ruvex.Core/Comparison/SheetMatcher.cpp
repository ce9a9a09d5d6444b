/*
 * Pairs the rows and the columns of two sheets by alternation: each axis is matched against the
 * latest pairing of the other until a step changes nothing or the step limit is reached. Match
 * first solves both axes independently, then descends from there in one order or in both, and
 * keeps the cheaper result. All matching goes through Solve, which takes its memory settings from
 * a LowMemorySwitch and reports back to it, so one switch object is handed through every step of a
 * call.
 */
#include "Ruvex.Core/Comparison/SheetMatcher.h"

#include <algorithm>
#include <optional>

#include "Ruvex.Core/Comparison/AxisMatcher.h"

namespace Ruvex::Core::Comparison {

using Matching::Pairing;

// Matches one axis; otherPairing is null while the other axis has no pairing to build on. The
// memory settings are asked for again on every call. The callback holds the switch by reference,
// so the switch must outlive the match.
Pairing SheetMatcher::Solve(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB, const Pairing* otherPairing,
                            bool considerGaps, const ComparisonOptions& options, ILineCostModel& costModel,
                            MatchProgress* progress, const AxisConstraints* constraints, LowMemorySwitch& lowMemory) {
  const auto [memoryMode, disableBanding] = lowMemory.SettingsFor(axis, options);
  return AxisMatcher::Match(axis, gridA, gridB, otherPairing, considerGaps, costModel, memoryMode, progress,
                            constraints, disableBanding, options.SaveMemoryBandBudgetBytes, options.EmptyRunThreshold,
                            [&lowMemory, axis](LowMemoryReason reason, std::exception_ptr cause) {
                              lowMemory.Switched(axis, reason, std::move(cause));
                            });
}

// One alternation step. The second axis is solved against the pairing that the first has just
// received, so only one incoming pairing is read: columns when rows go first, otherwise rows. Gaps
// are considered on both axes, since Match gets this far only when the options allow both.
SheetMatcher::Pairings SheetMatcher::Step(const SheetGrid& gridA, const SheetGrid& gridB,
                                          const ComparisonOptions& options, ILineCostModel& costModel,
                                          const Pairing& rows, const Pairing& columns, bool rowsFirst,
                                          MatchProgress* progress, const AxisConstraints* rowConstraints,
                                          const AxisConstraints* columnConstraints, LowMemorySwitch& lowMemory) {
  if (rowsFirst) {
    Pairing newRows = Solve(Axis::Row, gridA, gridB, &columns, true, options, costModel, progress, rowConstraints, lowMemory);
    Pairing newColumns =
        Solve(Axis::Column, gridA, gridB, &newRows, true, options, costModel, progress, columnConstraints, lowMemory);
    return {std::move(newRows), std::move(newColumns)};
  }
  Pairing newColumns =
      Solve(Axis::Column, gridA, gridB, &rows, true, options, costModel, progress, columnConstraints, lowMemory);
  Pairing newRows = Solve(Axis::Row, gridA, gridB, &newColumns, true, options, costModel, progress, rowConstraints, lowMemory);
  return {std::move(newRows), std::move(newColumns)};
}

// Repeats Step until it returns the pairings it was given or the bound is reached. firstStep
// accounts for the work already done: 1 after the two starting solves, 2 when one Step has
// followed them. With MaxRcIterations at 3, a start at 1 allows two more steps and a start at 2
// allows one.
SheetMatcher::Pairings SheetMatcher::DescendFrom(const SheetGrid& gridA, const SheetGrid& gridB,
                                                 const ComparisonOptions& options, ILineCostModel& costModel,
                                                 Pairing rows, Pairing columns, bool rowsFirst, int firstStep,
                                                 MatchProgress* progress, const AxisConstraints* rowConstraints,
                                                 const AxisConstraints* columnConstraints, LowMemorySwitch& lowMemory) {
  // With a limit of 1 or less the loop never runs, and the pairings come back as they were given.
  const int bound = std::max(1, options.MaxRcIterations);
  for (int step = firstStep; step < bound; ++step) {
    auto next = Step(gridA, gridB, options, costModel, rows, columns, rowsFirst, progress, rowConstraints,
                     columnConstraints, lowMemory);
    // Has to be decided before the moves below, which overwrite the pairings it compares with.
    const bool converged = Same(next.second, columns) && Same(next.first, rows);
    rows = std::move(next.first);
    columns = std::move(next.second);
    if (converged) break;
  }
  return {std::move(rows), std::move(columns)};
}

SheetMatcher::Pairings SheetMatcher::Match(const SheetGrid& gridA, const SheetGrid& gridB,
                                           const ComparisonOptions& options, ILineCostModel& costModel,
                                           MatchProgress* progress, LowMemorySwitch* lowMemory) {
  // Without a switch from the caller, a local one is created and shared by all solves of this
  // call.
  std::optional<LowMemorySwitch> ownSwitch;
  if (!lowMemory) lowMemory = &ownSwitch.emplace("", "");
  // These two own what rc and cc point to, so they must stay alive until the last solve. A null
  // pointer means that the axis has no constraints.
  const auto rowConstraints = AxisConstraints::FromOptions(options, Axis::Row);
  const auto columnConstraints = AxisConstraints::FromOptions(options, Axis::Column);
  const AxisConstraints* rc = rowConstraints ? &*rowConstraints : nullptr;
  const AxisConstraints* cc = columnConstraints ? &*columnConstraints : nullptr;

  // Columns first, then rows; neither sees the other.
  Pairing columns = Solve(Axis::Column, gridA, gridB, nullptr, options.ConsiderColumnGaps, options, costModel,
                          progress, cc, *lowMemory);
  Pairing rows =
      Solve(Axis::Row, gridA, gridB, nullptr, options.ConsiderRowGaps, options, costModel, progress, rc, *lowMemory);
  // An axis without gaps is paired by index; nothing alternates.
  if (!options.ConsiderRowGaps || !options.ConsiderColumnGaps) return {std::move(rows), std::move(columns)};
  if (!options.TryBothOrders)
    return DescendFrom(gridA, gridB, options, costModel, std::move(rows), std::move(columns), options.RowsFirst, 1,
                       progress, rc, cc, *lowMemory);

  // Both orders start from the same two pairings, so these are passed by reference and not moved
  // away. This first step is taken in each order whatever MaxRcIterations says.
  auto columnsFirst = Step(gridA, gridB, options, costModel, rows, columns, false, progress, rc, cc, *lowMemory);
  auto rowsFirst = Step(gridA, gridB, options, costModel, rows, columns, true, progress, rc, cc, *lowMemory);
  // When both orders agree after one step, the result is returned without further steps or a cost
  // comparison.
  if (Same(columnsFirst.first, rowsFirst.first) && Same(columnsFirst.second, rowsFirst.second)) return columnsFirst;
  auto a = DescendFrom(gridA, gridB, options, costModel, std::move(columnsFirst.first), std::move(columnsFirst.second),
                       false, 2, progress, rc, cc, *lowMemory);
  auto b = DescendFrom(gridA, gridB, options, costModel, std::move(rowsFirst.first), std::move(rowsFirst.second), true,
                       2, progress, rc, cc, *lowMemory);
  // Ties go to the columns-first result.
  return TotalCost(gridA, gridB, a, costModel) <= TotalCost(gridA, gridB, b, costModel) ? a : b;
}

// Puts one figure on a whole result so that two results can be compared. Matched rows cost their
// difference under the column pairing, and unmatched rows and columns cost a gap. Matched columns
// add nothing of their own, because the row costs are already built against the column pairing.
double SheetMatcher::TotalCost(const SheetGrid& gridA, const SheetGrid& gridB, const Pairings& pairings,
                               ILineCostModel& costModel) {
  // An index outside the line list is costed as the empty line instead of being read out of
  // bounds.
  auto lineAt = [](const LineList& lines, int index) -> const LineRef& {
    return index >= 0 && static_cast<std::size_t>(index) < lines.size() ? lines[static_cast<std::size_t>(index)]
                                                                          : Line::Empty();
  };
  double total = 0;
  const LineMatchingProblem rows = costModel.Build(Axis::Row, gridA, gridB, &pairings.second);
  for (const auto& c : pairings.first) {
    if (c.IsMatched())
      total += rows.Diff(lineAt(rows.LinesA, c.A), lineAt(rows.LinesB, c.B));
    else if (c.A >= 0)
      total += rows.GapA(lineAt(rows.LinesA, c.A));
    else if (c.B >= 0)
      total += rows.GapB(lineAt(rows.LinesB, c.B));
  }
  // Built without the row pairing, so a column's gap cost does not depend on how the rows were
  // paired.
  const LineMatchingProblem columns = costModel.Build(Axis::Column, gridA, gridB, nullptr);
  for (const auto& c : pairings.second) {
    if (c.IsMatched()) continue;
    if (c.A >= 0)
      total += columns.GapA(lineAt(columns.LinesA, c.A));
    else if (c.B >= 0)
      total += columns.GapB(lineAt(columns.LinesB, c.B));
  }
  return total;
}

}  // namespace Ruvex::Core::Comparison
