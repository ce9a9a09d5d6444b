/*
 * Neutralises and marks a chartex chart in a single pass, using ChartColorPainter's static helpers
 * for the edits. Unlike the classic painter it chooses between mark and neutral colour at each
 * element, so a title or series is filled once and there is no separate marking step. Text comes
 * first, because the black pass would overwrite red titles; series come last and need a plot area.
 */
#include "Ruvex.Excel/Painting/Package/ChartExColorPainter.h"

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/ChartPartReader.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Painting/Package/ChartColorPainter.h"
#include "Ruvex.Excel/Painting/Package/DrawingMlEdit.h"

namespace Ruvex::Excel {

namespace Ns = DrawingNamespaces;
namespace Edit = DrawingMlEdit;

namespace {

using Formats::XmlElement;

// An unmarked title still gets an explicit noFill, so a fill it had before cannot pass for a mark.
void MarkOrClearChartExTitle(XmlElement& title, bool marked, const std::optional<std::string>& own,
                             const PaintColors& colors) {
  XmlElement& shape = ChartColorPainter::EnsureChild(title, Ns::Cx, "spPr", {"tx"});
  if (marked) {
    ChartColorPainter::ReplaceFill(shape, ChartColorPainter::Solid(ChartColorPainter::MarkRgb(own, colors.DiffCell)));
  } else {
    ChartColorPainter::SetNoFill(shape);
  }
}

void ChartExFillAndOutline(XmlElement& shape, const std::string& rgb) {
  ChartColorPainter::ReplaceFill(shape, ChartColorPainter::Solid(rgb));
  ChartColorPainter::SetLine(shape, rgb);
}

}  // namespace

void ChartExColorPainter::Paint(XmlDocument& doc, const ChartPaint* paint, const PaintColors& colors) {
  if (!doc.Root || !Edit::Is(*doc.Root, Ns::Cx, "chartSpace"))
    throw Formats::InvalidDataException("cx:chartSpace がありません。");
  XmlElement& root = *doc.Root;
  XmlElement* chart = Edit::Child(root, Ns::Cx, "chart");
  if (!chart) throw Formats::InvalidDataException("cx:chart がありません。");

  ChartColorPainter::SetTextColor(root, "000000");
  if (paint && paint->RedTitleText) {
    for (XmlElement* title : Edit::Descendants(*chart, Ns::Cx, "title"))
      ChartColorPainter::SetTextColor(*title, "FF0000");
  }

  XmlElement& area = ChartColorPainter::EnsureChild(root, Ns::Cx, "spPr", {"chartData", "chart"});
  if (paint) {
    const std::string& byKind =
        paint->Kind == Core::Comparison::ChartDiffKind::Changed ? colors.DiffCell : colors.Redundant;
    ChartColorPainter::ReplaceFill(
        area, ChartColorPainter::Solid(ChartColorPainter::MarkRgb(paint->AreaArgb, byKind), "30000"));
  } else {
    ChartColorPainter::SetNoFill(area);
  }

  // A null paint counts as not marked; the tests on paint guard the reads of its fields.
  if (XmlElement* title = Edit::Child(*chart, Ns::Cx, "title"))
    MarkOrClearChartExTitle(*title, paint && paint->TitleChanged, paint ? paint->TitleArgb : std::nullopt, colors);
  XmlElement* plotArea = Edit::Child(*chart, Ns::Cx, "plotArea");
  if (plotArea) {
    for (XmlElement* axis : Edit::Children(*plotArea, Ns::Cx, "axis")) {
      if (XmlElement* title = Edit::Child(*axis, Ns::Cx, "title"))
        MarkOrClearChartExTitle(*title, paint && paint->AxisTitlesChanged, paint ? paint->AxisTitlesArgb : std::nullopt,
                                colors);
    }
  }
  // With an empty follow list a new spPr becomes the legend's first child; the same holds for
  // dataPt below.
  if (XmlElement* legend = Edit::Child(*chart, Ns::Cx, "legend"))
    ChartColorPainter::SetNoFill(ChartColorPainter::EnsureChild(*legend, Ns::Cx, "spPr", {}));
  // The series hang below the plot area, so without one nothing is left to paint.
  if (!plotArea) return;
  ChartColorPainter::SetNoFill(ChartColorPainter::EnsureChild(*plotArea, Ns::Cx, "spPr", {"plotAreaRegion", "axis"}));

  const std::vector<XmlElement*> series = ChartPartReader::ChartExSeries(plotArea);
  // Index i is the key into Series, so ChartExSeries must return the series in the order the
  // comparison numbered them.
  for (std::size_t i = 0; i < series.size(); ++i) {
    // Gray stays for a series that is not in the map, and for all of them when there is no paint.
    std::string rgb = "808080";
    if (paint) {
      auto it = paint->Series->find(static_cast<int>(i));
      if (it != paint->Series->end())
        rgb = ChartColorPainter::SeriesRgb(*paint, static_cast<int>(i), it->second, colors);
    }
    ChartExFillAndOutline(ChartColorPainter::EnsureChild(*series[i], Ns::Cx, "spPr", {"tx"}), rgb);
    // Data points carry formats that override the series, so they are repainted too.
    for (XmlElement* point : Edit::Children(*series[i], Ns::Cx, "dataPt"))
      ChartExFillAndOutline(ChartColorPainter::EnsureChild(*point, Ns::Cx, "spPr", {}), rgb);
  }
}

}  // namespace Ruvex::Excel
