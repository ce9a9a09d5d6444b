#pragma once
// What to recolour in one chart of a painted sheet: how the chart differs as
// a whole, which title, series, user shapes and data labels changed, and (for
// three-way plans) the colours to use instead of the two-way set. Series
// positions index the chart's series list, points are data-label point
// numbers, shape positions index the chart's own shapes.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Objects/ChartItemDiff.h"
#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"
#include "Ruvex.Excel/Painting/Planning/ClassPaint.h"
#include "Ruvex.Excel/Painting/Planning/PaintCollections.h"

namespace Ruvex::Excel {

struct SheetPaintPlan;

struct ChartPaint {
  using ChartDiffKind = Core::Comparison::ChartDiffKind;
  using ChartItemKind = Core::Comparison::ChartItemKind;
  using ObjectDiffKind = Core::Comparison::ObjectDiffKind;
  // Absent rather than empty.
  template <class K, class V>
  using NullableMap = std::optional<ReadOnlyMap<K, V>>;

  ChartDiffKind Kind = ChartDiffKind::Changed;
  bool TitleChanged = false;
  bool AxisTitlesChanged = false;
  ReadOnlyMap<int, ChartItemKind> Series;
  NullableMap<int, ObjectDiffKind> Shapes;      // null when none changed
  NullableMap<LabelKey, ChartItemKind> Labels;  // null when none changed
  std::optional<std::string> AreaArgb;
  std::optional<std::string> TitleArgb;
  std::optional<std::string> AxisTitlesArgb;
  NullableMap<int, std::string> SeriesArgb;
  NullableMap<LabelKey, std::string> LabelArgb;
  NullableMap<int, ClassPaint> ShapePaints;
  bool RedTitleText = false;

  // A plan whose ObjectPaints are the ShapePaints, so that the user shapes of
  // a chart are coloured like sheet objects; null without ShapePaints.
  std::shared_ptr<const SheetPaintPlan> ShapePlan() const;

  friend bool operator==(const ChartPaint&, const ChartPaint&) = default;
};

}  // namespace Ruvex::Excel
