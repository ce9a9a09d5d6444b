#pragma once
// The routing table of one painted package, filled by a collection pass over
// the source before anything is written: which part is rewritten with which
// plan and by which painter, which parts only lose their colours, the styles
// document that every sheet adds its cell formats to, and which sheet and
// object own each part (for reporting parts that could not be painted).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Painting/Package/DrawingRouting.h"
#include "Ruvex.Excel/Painting/Package/LegendDrawing.h"
#include "Ruvex.Excel/Painting/Package/PartOwners.h"
#include "Ruvex.Excel/Painting/Package/StylesBuilder.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"
#include "Ruvex.Excel/Painting/Planning/PaintViewSpec.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/Painting/Planning/SheetViewState.h"

namespace Ruvex::Excel {

struct PackageRouting {
  std::string WorkbookPart;
  std::string StylesPart;
  bool StylesMissing = false;
  XmlDocument StylesDocument;
  std::unique_ptr<StylesBuilder> Styles;
  std::string SharedStringsPart;

  std::set<std::string> SheetParts;
  std::map<std::string, SheetPlanPtr> PlansByPart;
  std::map<std::string, SheetViewState> ViewStates;
  std::optional<int> ActiveTab;
  std::optional<std::string> ActiveSheet;

  std::map<std::string, SheetPlanPtr> CommentDrawingPlans;
  std::set<std::string> CommentParts;
  std::set<std::string> DrawingParts;
  std::map<std::string, SheetPlanPtr> DrawingPlans;
  std::set<std::string> DiagramDrawingParts;
  std::set<std::string> DiagramColorParts;
  std::set<std::string> PivotTableParts;
  std::set<std::string> TableParts;
  ChartPaintMap ChartPaints;
  ChartPaintMap UserShapesPaints;
  DiagramPaintMap DiagramPaints;
  LegendPlan Legends;
  PartOwners Owners;

  // The collection pass. Failures: WorkbookNotPaintedException for a Strict
  // package; workbook errors for an unreadable workbook or styles part.
  static PackageRouting Collect(const Formats::ZipArchive& package, const std::string& srcPath,
                                const SheetPlans& bySheet, const PaintColors& colors, const PaintViewSpec& view,
                                const PaintRevealSpec& reveal, bool showLegend);

  // A part loaded whole, or none when the package lacks it; malformed XML
  // becomes CorruptWorkbookException (srcPath, part).
  static std::optional<XmlDocument> LoadPart(const Formats::ZipArchive& package, const std::string& part,
                                             const std::string& srcPath);
};

}  // namespace Ruvex::Excel
