#pragma once
// What hangs below a sheet's drawing, found in the collection pass of a
// painted package: every chart part it shows with the paint the sheet's plan
// gives that chart, the user shapes drawn over each chart, the SmartArt parts
// of the objects the plan marks, and which sheet, object or chart stands for
// each part, so that a part that cannot be painted is reported by what the
// user knows. Reads the source only.

#include <map>
#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"
#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Painting/Package/PartOwners.h"
#include "Ruvex.Excel/Painting/Planning/ChartPaint.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

// How a marked SmartArt graphic is painted.
struct DiagramPaint {
  Core::Comparison::ObjectDiffKind Kind = Core::Comparison::ObjectDiffKind::Changed;
  PaintColors Colors;
};

// Part name -> the paint of its chart (none: neutralised only).
using ChartPaintMap = std::map<std::string, std::optional<ChartPaint>>;
using DiagramPaintMap = std::map<std::string, DiagramPaint>;

class DrawingRouting {
 public:
  // Charts of the drawing with the entry of `chartPaints` under each frame's
  // chart index (none without a plan); a chart keeps a paint once it has
  // one. Damaged or unreadable parts end the routing of this drawing
  // (reported with "Excel.PaintCharts"); what was recorded stays.
  static void CollectChartParts(const Formats::ZipArchive& package, const std::string& drawingPart,
                                const ReadOnlyMap<int, ChartPaint>* chartPaints, ChartPaintMap& charts,
                                ChartPaintMap& userShapes);
  // The chart's user shapes, with the paint when it marks shapes.
  static void CollectUserShapesPart(const Formats::ZipArchive& package, const std::string& chartPart,
                                    const std::optional<ChartPaint>& paint, ChartPaintMap& userShapes);
  // The SmartArt drawing and colours parts of the objects the plan marks.
  // Damaged or unreadable parts end the routing of this drawing (reported
  // with "Excel.PaintPart").
  static void ResolveDiagramPaint(const Formats::ZipArchive& package, const std::string& drawingPart,
                                  const SheetPaintPlan& plan, const PaintColors& colors, DiagramPaintMap& diagrams);
  // Owners of the drawing and of the parts below it (reported with
  // "Excel.PaintOwners" when they cannot be read; what was recorded stays).
  static void CollectOwners(const Formats::ZipArchive& package, const std::string& sheetName,
                            const std::string& drawingPart, PartOwners& owners);
  // The `name` of the first cNvPr among the element's grandchildren.
  static std::optional<std::string> CNvPrName(const Formats::XmlElement& element);

 private:
  static void ResolveDiagramPaintOf(const Formats::ZipArchive& package, const std::string& drawingPart,
                                    const SheetPaintPlan& plan, const PaintColors& colors, DiagramPaintMap& diagrams);
};

}  // namespace Ruvex::Excel
