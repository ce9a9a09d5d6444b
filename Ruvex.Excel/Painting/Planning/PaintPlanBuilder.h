#pragma once
// Two-way paint planning: the plans of the A sheet and the B sheet of one
// compared sheet pair, read from the comparison record. Pure: no files, no
// state between calls.

#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

class PaintPlanBuilder {
 public:
  using ChartPaints = std::map<int, ChartPaint, std::less<>>;
  using ObjectKinds = std::map<int, Core::Comparison::ObjectDiffKind, std::less<>>;
  using AddressSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

  // std::invalid_argument naming "comparison" for a null one.
  static std::pair<SheetPlanPtr, SheetPlanPtr> Build(const Core::Comparison::SheetComparison::Ptr& comparison);

  // The chart paint of one side of one chart difference, at the chart's
  // position in `charts`; nothing when the chart is not on that side.
  static void AddChartPaint(ChartPaints& target, const Core::Model::Sheet::ChartList& charts,
                            const std::optional<Core::Model::SheetChart>& chart,
                            const Core::Comparison::ChartDiff& diff, bool sideA);
  // One changed object of one side, at its place `index` in `objects` (the
  // place the comparison found it at). Without a known place (-1), the first
  // equal object stands for it; a place that does not hold the object adds
  // nothing.
  static void AddObjectIndex(ObjectKinds& target, const Core::Model::Sheet::ObjectList& objects,
                             const std::optional<Core::Model::SheetObject>& object,
                             Core::Comparison::ObjectDiffKind kind, int index = -1);
  // Adds the comments of every cell in a one-side row or column.
  static AddressSet& UnionComments(AddressSet& comments, const Core::Model::Sheet& sheet,
                                   const std::unordered_set<int>& rows, const std::unordered_set<int>& columns);
};

}  // namespace Ruvex::Excel
