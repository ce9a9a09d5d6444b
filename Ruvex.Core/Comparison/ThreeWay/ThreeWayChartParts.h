#pragma once
// Splits a three-way chart change into its elements (title, axis titles,
// series, data labels, label ranges, inner shapes), each with its own class,
// and finds the unchanged counterpart of an element on one side, so that
// painters, reports and texts can show chart changes element by element.

#include <optional>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartChange.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayChartParts {
 public:
  struct Counterpart {
    Model::SheetChart Chart;            // the side's chart
    std::optional<ChartItemDiff> Item;  // the element there; none when it has no counterpart
  };

  // The parts in chart item order.
  static std::vector<ThreeWayChartPart> Of(const ThreeWayChartChange& chart);
  // The element of the part on a side that did not change it; none when the
  // side has neither a changed nor a kept chart.
  static std::optional<Counterpart> Unchanged(const ThreeWayChartPart& part, const ThreeWayChartSide& side);
  // Both sides added the same element: same kind, same origin series, same content.
  static bool SameAdded(const ChartItemDiff& a, const Model::SheetChart* chartA, const ChartItemDiff& b,
                        const Model::SheetChart* chartB);
  // The text naming the origin element the item concerns; none for an element a side added.
  static std::optional<std::string> Key(const ChartItemDiff& item);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
