#pragma once
// Recolours a classic chart part of a painted copy in place, so that the
// chart's own colours cannot be taken for marks: all text black, no fills on
// titles, legend, plot area and chart area, every series gray; then what the
// comparison found is coloured (chart area, titles, changed series with their
// legend entries, data labels). Also the small DrawingML edits that the
// legacy chart painter applies to the DrawingML inside legacy charts.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Painting/Planning/ChartPaint.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"

namespace Ruvex::Excel {

class ChartColorPainter {
 public:
  using XmlElement = Formats::XmlElement;

  // A null paint only neutralises. Fails with InvalidDataException when the
  // document has no root or the root no chart, with FormatException when an
  // idx or order value is not an integer.
  static void Paint(XmlDocument& chartDoc, const ChartPaint* paint, const PaintColors& colors);

  // Every run-properties element at or below `element` gets a solid fill of `rgb`.
  static void SetTextColor(XmlElement& element, std::string_view rgb);
  static void SetNoFill(XmlElement& shapeProperties);
  static void ReplaceFill(XmlElement& shapeProperties, std::unique_ptr<XmlElement> fill);
  // The outline gets a solid colour; its width, dash and ends stay.
  static void SetLine(XmlElement& shapeProperties, std::string_view rgb);
  static std::unique_ptr<XmlElement> Solid(std::string_view rgb, std::optional<std::string_view> alpha = std::nullopt);

  // The parent's first child named (ns, local), else a new one inserted right
  // after the last child whose local name is in `follow` (any namespace), or
  // first.
  static XmlElement& EnsureChild(XmlElement& parent, std::string_view ns, std::string_view local,
                                 std::initializer_list<std::string_view> follow);
  // The parent's first child named (ns, local), else a new one inserted right
  // before the first child of local name `precede`, or last.
  static XmlElement& EnsureChildBefore(XmlElement& parent, std::string_view ns, std::string_view local,
                                       std::string_view precede);

  // Text properties holding an empty paragraph, for entries and titles that
  // have none of their own.
  static void FillDefaultTextProperties(XmlElement& textProperties);
  // The colour of a mark: the override when given, else `fallback`, as RGB.
  static std::string MarkRgb(const std::optional<std::string>& overrideArgb, std::string_view fallbackArgb);
  // The colour of a marked series: its override, else the one-side colour for
  // a series of one side only, else the changed-series colour.
  static std::string SeriesRgb(const ChartPaint& paint, int position, Core::Comparison::ChartItemKind kind,
                               const PaintColors& colors);
};

}  // namespace Ruvex::Excel
