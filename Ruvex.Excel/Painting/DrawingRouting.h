#pragma once
// Routing of what hangs below a sheet's drawing, read from the source before
// anything is written: the chart parts it shows with the chart paint the
// sheet's plan gives each, the charts' user-shapes parts, the SmartArt parts
// of marked objects with the colours to mark them in, and which sheet and
// object or chart owns each of these parts, so that a part that cannot be
// painted is reported by what the user knows.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "Ruvex.Core/Comparison/ObjectDiff.h"
#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Painting/ChartPaint.h"
#include "Ruvex.Excel/Painting/PaintColors.h"
#include "Ruvex.Excel/Painting/PartOwners.h"
#include "Ruvex.Excel/Painting/SheetPaintPlan.h"

namespace Ruvex::Excel {

// Part name to its paint; none only neutralises the part.
using ChartPaintMap = std::map<std::string, std::optional<ChartPaint>>;
using DiagramPaintMap = std::map<std::string, std::pair<Core::Comparison::ObjectDiffKind, PaintColors>>;

class DrawingRouting {
 public:
  // Failures of reading (malformed XML, damaged data, I/O) are reported with
  // "Excel.PaintCharts" and end the routing of the drawing; what was recorded
  // before stays. `chartPaints` is none for a sheet without a plan.
  static void CollectChartParts(const Formats::ZipArchive& package, const std::string& drawingPart,
                                const ReadOnlyMap<int, ChartPaint>* chartPaints, ChartPaintMap& charts,
                                ChartPaintMap& userShapes);
  static void CollectUserShapesPart(const Formats::ZipArchive& package, const std::string& chartPart,
                                    const std::optional<ChartPaint>& paint, ChartPaintMap& userShapes);
  // Not guarded: its failures fail the copy.
  static void ResolveDiagramPaint(const Formats::ZipArchive& package, const std::string& drawingPart,
                                  const SheetPaintPlan& plan, const PaintColors& colors, DiagramPaintMap& diagrams);
  // Guarded like CollectChartParts, reported with "Excel.PaintOwners".
  static void CollectOwners(const Formats::ZipArchive& package, const std::string& sheetName,
                            const std::string& drawingPart, PartOwners& owners);
  // The name of the first cNvPr among the element's grandchildren.
  static std::optional<std::string> CNvPrName(const Formats::XmlElement& element);
};

}  // namespace Ruvex::Excel
