/*
 * Gives each item a key of group, A series, B series and A label, which are compared in that
 * order. Listing order thus depends on the item's kind and indexes.
 */
#include "Ruvex.Core/Comparison/Objects/ChartItemOrder.h"

#include <limits>
#include <stdexcept>

namespace Ruvex::Core::Comparison {

ChartItemOrder::SortKey ChartItemOrder::Key(const ChartItemDiff& item) {
  // The largest int puts absent indexes last: within a group, a series found only in B follows
  // those that have an A index.
  constexpr int kAbsent = std::numeric_limits<int>::max();
  int group;
  switch (item.Kind) {
    case ChartItemKind::Title:
      group = 0;
      break;
    case ChartItemKind::AxisTitles:
      group = 1;
      break;
    case ChartItemKind::SeriesOnlyA:
    case ChartItemKind::SeriesOnlyB:
    case ChartItemKind::SeriesChanged:
      group = 2;
      break;
    case ChartItemKind::DataLabelOnlyA:
    case ChartItemKind::DataLabelOnlyB:
    case ChartItemKind::DataLabelChanged:
      group = 3;
      break;
    case ChartItemKind::LabelRangeChanged:
      group = 4;
      break;
    case ChartItemKind::ShapeOnlyA:
    case ChartItemKind::ShapeOnlyB:
    case ChartItemKind::ShapeChanged:
      // Shapes share one key, so the stable sort keeps them in the order found.
      return {5, 0, 0, 0};
    default:
      throw std::out_of_range("item: 未知のグラフ要素の種類");
  }
  return {group, item.SeriesA.value_or(kAbsent), item.SeriesB.value_or(kAbsent), item.LabelA.value_or(kAbsent)};
}

}  // namespace Ruvex::Core::Comparison
