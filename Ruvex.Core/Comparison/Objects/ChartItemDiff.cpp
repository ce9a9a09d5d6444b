/*
 * Turns item kinds and item diffs into text. The overload for a whole item uses the one for its
 * kind and prints each field, whether or not that kind uses it.
 */
#include "Ruvex.Core/Comparison/Objects/ChartItemDiff.h"

namespace Ruvex::Core::Comparison {

const char* ToString(ChartItemKind kind) {
  switch (kind) {
    case ChartItemKind::Title:
      return "Title";
    case ChartItemKind::AxisTitles:
      return "AxisTitles";
    case ChartItemKind::SeriesOnlyA:
      return "SeriesOnlyA";
    case ChartItemKind::SeriesOnlyB:
      return "SeriesOnlyB";
    case ChartItemKind::SeriesChanged:
      return "SeriesChanged";
    case ChartItemKind::ShapeOnlyA:
      return "ShapeOnlyA";
    case ChartItemKind::ShapeOnlyB:
      return "ShapeOnlyB";
    case ChartItemKind::ShapeChanged:
      return "ShapeChanged";
    case ChartItemKind::DataLabelOnlyA:
      return "DataLabelOnlyA";
    case ChartItemKind::DataLabelOnlyB:
      return "DataLabelOnlyB";
    case ChartItemKind::DataLabelChanged:
      return "DataLabelChanged";
    case ChartItemKind::LabelRangeChanged:
      return "LabelRangeChanged";
  }
  // Reached only by a value outside the enum. With no default case above, compilers can warn when
  // a new kind is not handled.
  return "?";
}

namespace {
// An absent index prints as nothing, which keeps it distinct from index 0.
std::string Opt(const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); }
}  // namespace

std::string ToString(const ChartItemDiff& d) {
  // Fields appears as its number: Name and Categories together print as 5.
  return std::string("ChartItemDiff { Kind = ") + ToString(d.Kind) + ", SeriesA = " + Opt(d.SeriesA) +
         ", SeriesB = " + Opt(d.SeriesB) + ", Fields = " + std::to_string(static_cast<int>(d.Fields)) +
         ", ShapeA = " + Opt(d.ShapeA) + ", ShapeB = " + Opt(d.ShapeB) + ", LabelA = " + Opt(d.LabelA) +
         ", LabelB = " + Opt(d.LabelB) + " }";
}

}  // namespace Ruvex::Core::Comparison
