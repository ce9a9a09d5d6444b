/*
 * Sorts the parts of a source package into tables that the writing pass later searches by entry
 * name. Collect settles the workbook and styles first, then the view and the names still open to
 * new legends, and last walks the sheets, following their relationships to drawings, tables and
 * comments. The writer's lookups are exact, so a part has to be filed under the name its entry is
 * stored by. Nothing is written here; the styles document is edited in memory and kept for the
 * writer.
 */
#include "Ruvex.Excel/Painting/Package/PackageRouting.h"

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/DateSystem.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Ooxml/WorkbookPart.h"
#include "Ruvex.Excel/Painting/Package/HiddenContent.h"
#include "Ruvex.Excel/Painting/Package/PaintNamespaces.h"
#include "Ruvex.Excel/Painting/Package/SheetViews.h"
#include "Ruvex.Excel/Painting/Package/StylesColorCleaner.h"

namespace Ruvex::Excel {

namespace {

// Only the end of the type is compared, because the URI in front differs between OOXML flavours.
// The leading slash in the callers' suffixes matters: "/table" does not match a type ending in
// "/pivotTable". A relationship without a type matches nothing.
bool EndsWith(const std::optional<std::string>& type, std::string_view suffix) {
  return type && std::string_view(*type).ends_with(suffix);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  const std::string upper = Core::Text::ToUpperInvariant(text);
  const std::string wanted = Core::Text::ToUpperInvariant(part);
  return upper.find(wanted) != std::string::npos;
}

// Targets may be relative to the part that names them: seen from xl/worksheets/sheet1.xml,
// "../tables/table1.xml" is xl/tables/table1.xml. StoredName comes second because it needs the
// resolved path.
std::string Normalized(const Formats::ZipArchive& package, const std::string& source, const std::string& target) {
  return OoxmlParts::StoredName(package, OoxmlParts::ResolvePartPath(source, target));
}

std::string PartOrDefault(const Formats::ZipArchive& package, const std::string& workbookPart, std::string_view relType,
                          const std::string& fallback) {
  // The workbook's own relationship wins over the conventional path. The fallback comes back even
  // when the package has no such part, so callers still have to check that it exists.
  if (auto part = OoxmlParts::FindPartByRelType(package, workbookPart, relType)) return *part;
  return OoxmlParts::StoredName(package, fallback);
}

// The drawing's SmartArt parts, and their placeholder owners.
void CollectDrawing(const Formats::ZipArchive& package, const std::string& sheetName, const std::string& drawing,
                    PackageRouting& routing) {
  routing.DrawingParts.insert(drawing);
  // A drawing reached from a second sheet keeps the owner it already has, so a placeholder never
  // joins a real owner.
  if (!routing.Owners.Has(drawing)) routing.Owners.Add(drawing, UnpaintedElement{sheetName, std::nullopt});
  const Relationships& rels = OoxmlParts::ReadRelationships(package, drawing);
  for (const auto& [id, rel] : rels.InOrder()) {
    const bool diagramDrawing = EndsWith(rel.Type, "/diagramDrawing");
    const bool diagramColors = EndsWith(rel.Type, "/diagramColors");
    if (!diagramDrawing && !diagramColors) continue;
    // Only the two SmartArt kinds get this far; the writer cleans and paints them with different
    // painters, hence the two sets.
    const std::string target = Normalized(package, drawing, rel.Target);
    (diagramDrawing ? routing.DiagramDrawingParts : routing.DiagramColorParts).insert(target);
    if (!routing.Owners.Has(target)) routing.Owners.Add(target, UnpaintedElement{sheetName, std::nullopt});
  }
}

}  // namespace

std::optional<XmlDocument> PackageRouting::LoadPart(const Formats::ZipArchive& package, const std::string& part,
                                                    const std::string& srcPath) {
  const Formats::ZipEntryInfo* entry = OoxmlParts::GetPart(package, part);
  // A missing part is an ordinary result that each caller judges for itself; only malformed
  // content is an error here.
  if (!entry) return std::nullopt;
  try {
    auto reader = package.Open(*entry, OoxmlParts::LoadLimit);
    return XmlDom::Load(*reader);
  } catch (const Formats::MalformedDataException&) {
    // The caught exception travels inside the new one, so the cause of the parse failure is kept.
    // Other exceptions pass through unchanged.
    throw CorruptWorkbookException::UnreadablePart(srcPath, part, std::current_exception());
  }
}

PackageRouting PackageRouting::Collect(const Formats::ZipArchive& package, const std::string& srcPath,
                                       const SheetPlans& bySheet, const PaintColors& colors, const PaintViewSpec& view,
                                       const PaintRevealSpec& reveal, bool showLegend) {
  PackageRouting routing;
  routing.WorkbookPart = WorkbookPart::FindWorkbookPart(package);
  {
    // The inner block drops the loaded workbook as soon as its namespace is checked. A workbook
    // part that is missing does not fail here, only below when views are reset.
    auto workbook = LoadPart(package, routing.WorkbookPart, srcPath);
    if (workbook && workbook->Root && workbook->Root->NamespaceUri == PaintNamespaces::StrictSpreadsheetMain) {
      throw WorkbookNotPaintedException(srcPath, NotPaintedReason::StrictOoxml);
    }
  }

  routing.StylesPart = PartOrDefault(package, routing.WorkbookPart, "styles", "xl/styles.xml");
  routing.SharedStringsPart = PartOrDefault(package, routing.WorkbookPart, "sharedStrings", "xl/sharedStrings.xml");
  if (auto styles = LoadPart(package, routing.StylesPart, srcPath)) {
    routing.StylesDocument = std::move(*styles);
  } else {
    // The flag makes the writer also declare the new part's content type and add its relationship
    // to the workbook.
    routing.StylesDocument = StylesBuilder::NewStylesDocument();
    routing.StylesMissing = true;
  }
  // The order counts: the document is made complete, then loses its colours, then has hidden
  // number formats revealed, and only then does the builder start on it. Formats that the painters
  // add later are therefore not stripped by the cleaner.
  StylesBuilder::EnsureMinimal(routing.StylesDocument);
  StylesColorCleaner::Clean(routing.StylesDocument);
  if (reveal.Reveal) HiddenContent::RevealNumberFormats(routing.StylesDocument);
  routing.Styles = std::make_unique<StylesBuilder>(routing.StylesDocument);

  // Owner to report if rewriting the workbook part fails; it belongs to no single sheet.
  routing.Owners.Add(routing.WorkbookPart, UnpaintedElement{std::nullopt, "Log.UnpaintedItem.SheetViews"});

  if (view.ResetViews) {
    // A throwaway copy, loaded only to choose the active sheet. It is revealed first so that the
    // choice is made on the workbook as it will look afterwards; the writer makes the lasting
    // change itself.
    auto workbook = LoadPart(package, routing.WorkbookPart, srcPath);
    if (!workbook) throw std::runtime_error(routing.WorkbookPart + " が見つかりません。");
    if (reveal.Reveal) HiddenContent::RevealWorkbook(*workbook);
    if (auto active = SheetViews::ChooseActiveSheet(*workbook, *view.PreferredActiveSheets)) {
      routing.ActiveSheet = active->first;
      routing.ActiveTab = active->second;
    }
  }

  // New legend drawings take names the package does not use yet.
  EntryNameSet entryNames;
  // A sheet may be listed with a null plan, so the pointer is tested before its legend.
  const bool anyLegend = std::any_of(bySheet->begin(), bySheet->end(),
                                     [](const auto& entry) { return entry.second && entry.second->Legend; });
  DateSystem dates;
  const std::vector<SheetEntry> sheets = WorkbookPart::ReadSheetEntriesAndDates(package, dates);
  if (showLegend && anyLegend) {
    // The names are gathered only when a legend may need a new part; otherwise the set stays empty
    // and is not consulted.
    for (const Formats::ZipEntryInfo& entry : package.Entries()) entryNames.insert(Formats::EntryPath(entry));
    // A name that a sheet's drawing relationship gives, whether or not the
    // part is there, stays unused: a legend part under it would be read as
    // that sheet's drawing.
    for (const SheetEntry& sheet : sheets) {
      if (auto drawing = OoxmlParts::FindPartByRelType(package, sheet.Part, "drawing")) entryNames.insert(*drawing);
    }
  }

  for (const SheetEntry& sheet : sheets) {
    const bool chartSheet = sheet.Kind == Core::Model::SheetKind::ChartSheet;
    routing.SheetParts.insert(sheet.Part);
    if (view.ResetViews) {
      // Without a view reset the map stays empty, and the writer falls back to a default
      // SheetViewState.
      routing.ViewStates[sheet.Part] =
          SheetViewState{true, routing.ActiveSheet && *routing.ActiveSheet == sheet.Name, chartSheet};
    }
    // A relationship to a drawing part the package lacks (some writers leave
    // one behind) is no drawing: the legend gets a new part of its own.
    auto drawing = OoxmlParts::FindPartByRelType(package, sheet.Part, "drawing");
    if (drawing && !OoxmlParts::GetPart(package, *drawing)) drawing.reset();
    if (drawing) {
      // The placeholder owners go in before CollectOwners runs on the same drawing.
      CollectDrawing(package, sheet.Name, *drawing, routing);
      DrawingRouting::CollectOwners(package, sheet.Name, *drawing, routing.Owners);
    }

    const Relationships& rels = OoxmlParts::ReadRelationships(package, sheet.Part);
    for (const auto& [id, rel] : rels.InOrder()) {
      if (EndsWith(rel.Type, "/pivotTable")) {
        routing.PivotTableParts.insert(Normalized(package, sheet.Part, rel.Target));
      } else if (EndsWith(rel.Type, "/table")) {
        routing.TableParts.insert(Normalized(package, sheet.Part, rel.Target));
      }
    }

    auto found = bySheet->find(sheet.Name);
    // A sheet that is not listed and one listed with a null plan are treated alike from here on.
    const SheetPlanPtr* planned = found == bySheet->end() || !found->second ? nullptr : &found->second;
    if (showLegend && planned && (*planned)->Legend && !chartSheet) {
      if (drawing) {
        // Keyed by drawing part, while new legends are keyed by sheet part: the first kind is
        // added while the drawing is rewritten, the second needs a part and a relationship of its
        // own.
        routing.Legends.Existing[*drawing] = *(*planned)->Legend;
      } else {
        LegendDrawing::AssignNewLegendDrawing(package, entryNames, routing.Legends, sheet.Part, *(*planned)->Legend);
      }
    }
    // Every chart is at least neutralised, also on sheets without a plan.
    if (drawing) {
      DrawingRouting::CollectChartParts(package, *drawing, planned ? &(*planned)->ChartPaints : nullptr,
                                        routing.ChartPaints, routing.UserShapesPaints);
    }
    // Sheets without a plan still had their drawings, charts and tables filed above, because those
    // lose their colours in any case. Comment parts are filed only for planned sheets.
    if (!planned) continue;
    const SheetPlanPtr& plan = *planned;
    // Without marked objects the drawing is still cleaned through DrawingParts; it just has no
    // plan to paint from.
    if (drawing && !chartSheet && !plan->ObjectDiffIndexes.empty()) {
      routing.DrawingPlans[*drawing] = plan;
      DrawingRouting::ResolveDiagramPaint(package, *drawing, *plan, colors, routing.DiagramPaints);
    }
    routing.PlansByPart[sheet.Part] = plan;
    for (const auto& [id, rel] : rels.InOrder()) {
      // Hyperlinks point outside the package or into its sheets, never to a
      // comment part; a sheet may have a million of them.
      if (EndsWith(rel.Type, "/hyperlink")) continue;
      const std::string target = Normalized(package, sheet.Part, rel.Target);
      // By relationship type first: not every writer names its comment
      // drawings "vmlDrawing" (openpyxl writes "commentsDrawing1.vml").
      const bool vml = EndsWith(rel.Type, "/vmlDrawing") ||
                       (!EndsWith(rel.Type, "/comments") && ContainsIgnoringCase(target, "vmlDrawing"));
      // The drawing test has to come first: "commentsDrawing1.vml" also contains "comments" and
      // would otherwise be filed as comment text.
      if (vml) {
        routing.CommentDrawingPlans[target] = plan;
        routing.Owners.Add(target, UnpaintedElement{sheet.Name, "Log.UnpaintedItem.Comments"});
      } else if (EndsWith(rel.Type, "/comments") || ContainsIgnoringCase(target, "comments")) {
        // The name test also catches parts of other relationship types, such as those under
        // xl/threadedComments.
        routing.CommentParts.insert(target);
      }
    }
  }
  return routing;
}

}  // namespace Ruvex::Excel
