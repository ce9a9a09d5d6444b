/*
 * Follows relationships from a sheet's drawing to its charts, their user shapes and its SmartArt
 * parts, and records what it finds in maps the caller owns, keyed by part name. CollectChartParts
 * hands each chart part on to CollectUserShapesPart; ResolveDiagramPaint and CollectOwners share
 * the helpers that find a SmartArt's colours and drawing parts, so both arrive at the same names.
 * The work of these entry points runs inside RoutingGuarded, so a damaged part is reported and the
 * entries made before it stay. Entries are merged, not simply overwritten, where several frames
 * can lead to one chart.
 */
#include "Ruvex.Excel/Painting/Package/DrawingRouting.h"

#include <ios>
#include <system_error>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/ChartPartReader.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/DrawingObjectWalker.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

namespace {

using Core::Model::SheetObjectKind;
using Formats::XmlElement;

// Damaged parts and failed reads end the routing of one drawing; anything
// else is the copy's failure.
template <class Body>
void RoutingGuarded(std::string_view stepTag, Body&& body) {
  // Nothing is rolled back when `body` throws, so bodies record results as they go. Exceptions
  // outside the three caught types, such as std::bad_alloc, pass through to the caller.
  try {
    body();
  } catch (const Formats::MalformedDataException&) {
    Core::Common::CaughtFailures::Report(std::current_exception(), stepTag);
  } catch (const std::ios_base::failure&) {
    Core::Common::CaughtFailures::Report(std::current_exception(), stepTag);
  } catch (const std::system_error&) {
    Core::Common::CaughtFailures::Report(std::current_exception(), stepTag);
  }
}

// Comparing the end of the type leaves the leading part of the relationship URI open. A
// relationship without a type does not match.
bool TypeEndsWith(std::optional<std::string_view> type, std::string_view suffix) {
  return type && type->ends_with(suffix);
}

// `target` is resolved against `source`, the part whose relationships name it, so passing a
// different part would give a different name.
std::string RoutedTarget(const Formats::ZipArchive& package, const std::string& source, std::string_view target) {
  return OoxmlParts::StoredName(package, OoxmlParts::ResolvePartPath(source, target));
}

const XmlElement* FirstDescendantNamed(const XmlElement& e, std::string_view local) { return e.FirstDescendant(local); }

// The relationship attribute `name` (cs, dm) of a SmartArt's relIds.
const std::string* RelIdAttribute(const XmlElement* relIds, std::string_view name) {
  // The result points into the tree of `relIds` and is valid while that tree lives; a null
  // `relIds` gives null, which lets callers chain lookups without testing first.
  if (!relIds) return nullptr;
  const Formats::XmlAttribute* a = relIds->Attr(name, DrawingNamespaces::R);
  return a ? &a->Value : nullptr;
}

// The SmartArt's drawing part: named by the data part's dataModelExt through
// a relationship of the drawing (not of the data part).
std::optional<std::string> DiagramDrawingPart(const Formats::ZipArchive& package, const std::string& drawingPart,
                                              const Relationships& rels, const XmlElement* relIds) {
  // Two hops: the dm id leads to the data part, whose dataModelExt holds a second id that is
  // looked up in the same `rels`. A missing link at either hop gives no part. `relId` points into
  // `dataRoot`, which must therefore stay alive until the second lookup.
  const std::string* dm = RelIdAttribute(relIds, "dm");
  const Relationship* data = dm ? rels.Find(*dm) : nullptr;
  if (!data) return std::nullopt;
  auto dataRoot = OoxmlParts::LoadXml(package, RoutedTarget(package, drawingPart, data->Target));
  const XmlElement* ext = dataRoot ? FirstDescendantNamed(*dataRoot, "dataModelExt") : nullptr;
  const std::string* relId = ext ? ext->Attr("relId") : nullptr;
  const Relationship* drawing = relId ? rels.Find(*relId) : nullptr;
  if (!drawing) return std::nullopt;
  return RoutedTarget(package, drawingPart, drawing->Target);
}

std::optional<std::string> DiagramColorsPart(const Formats::ZipArchive& package, const std::string& drawingPart,
                                             const Relationships& rels, const XmlElement* relIds) {
  const std::string* cs = RelIdAttribute(relIds, "cs");
  const Relationship* colors = cs ? rels.Find(*cs) : nullptr;
  if (!colors) return std::nullopt;
  return RoutedTarget(package, drawingPart, colors->Target);
}

}  // namespace

void DrawingRouting::CollectChartParts(const Formats::ZipArchive& package, const std::string& drawingPart,
                                       const ReadOnlyMap<int, ChartPaint>* chartPaints, ChartPaintMap& charts,
                                       ChartPaintMap& userShapes) {
  RoutingGuarded("Excel.PaintCharts", [&] {
    auto root = OoxmlParts::LoadXml(package, drawingPart);
    if (!root) return;
    for (const auto& frame : ChartPartReader::ChartFrames(package, drawingPart, *root)) {
      // A frame without a chart part has nothing to key an entry on.
      if (!frame.ChartPart) continue;
      // Stays empty without a plan or without an entry for this frame; the chart is recorded all
      // the same.
      std::optional<ChartPaint> paint;
      if (chartPaints) {
        auto found = (*chartPaints)->find(frame.Index);
        if (found != (*chartPaints)->end()) paint = found->second;
      }
      // try_emplace leaves an existing entry alone. If two frames show one part and the first has
      // no paint, the second one's paint is taken; if the first has a paint, it stays even when
      // the second brings another.
      auto [at, added] = charts.try_emplace(*frame.ChartPart, paint);
      if (!added && !at->second) at->second = paint;  // a paint is never replaced by none
      // This call has its own guard, so a failure while looking up one chart's user shapes does
      // not end the loop over the remaining frames.
      CollectUserShapesPart(package, *frame.ChartPart, paint, userShapes);
    }
  });
}

void DrawingRouting::CollectUserShapesPart(const Formats::ZipArchive& package, const std::string& chartPart,
                                           const std::optional<ChartPaint>& paint, ChartPaintMap& userShapes) {
  RoutingGuarded("Excel.PaintCharts", [&] {
    const auto part = OoxmlParts::FindPartByRelType(package, chartPart, "chartUserShapes");
    if (!part) return;
    auto existing = userShapes.find(*part);
    // A part already recorded with a paint is left as it is; one recorded without may still gain a
    // paint below.
    if (existing != userShapes.end() && existing->second) return;
    // A paint with no shape entries counts as none here, so the part is recorded but gets no
    // marks.
    const bool marksShapes = paint && paint->Shapes && !(*paint->Shapes)->empty();
    userShapes[*part] = marksShapes ? paint : std::nullopt;
  });
}

void DrawingRouting::ResolveDiagramPaint(const Formats::ZipArchive& package, const std::string& drawingPart,
                                         const SheetPaintPlan& plan, const PaintColors& colors,
                                         DiagramPaintMap& diagrams) {
  // A damaged drawing or SmartArt part is copied as it is and listed by the
  // writing pass; it must not cost the whole copy.
  RoutingGuarded("Excel.PaintPart", [&] { ResolveDiagramPaintOf(package, drawingPart, plan, colors, diagrams); });
}

void DrawingRouting::ResolveDiagramPaintOf(const Formats::ZipArchive& package, const std::string& drawingPart,
                                           const SheetPaintPlan& plan, const PaintColors& colors,
                                           DiagramPaintMap& diagrams) {
  auto root = OoxmlParts::LoadXml(package, drawingPart);
  if (!root) return;
  const Relationships& rels = OoxmlParts::ReadRelationships(package, drawingPart);
  int index = -1;
  // The index advances before the kind is tested because the plan's indexes count the walked
  // objects of other kinds too: after a picture and a shape, a SmartArt has index 2. Moving the
  // increment below the test would look up the wrong object.
  for (const auto& walked : DrawingObjectWalker::Enumerate(root.get(), DrawingNamespaces::Xdr)) {
    ++index;
    if (walked.Kind != SheetObjectKind::SmartArt) continue;
    auto marked = plan.ObjectDiffIndexes->find(index);
    if (marked == plan.ObjectDiffIndexes->end()) continue;
    const DiagramPaint paint{marked->second, plan.ObjectColors(index, colors)};
    const XmlElement* graphic = walked.Object->FirstChild("graphic");
    const XmlElement* data = graphic ? graphic->FirstChild("graphicData") : nullptr;
    const XmlElement* relIds = data ? data->FirstChild("relIds") : nullptr;
    // Plain assignment: if two marked objects lead to the same part, the later one's paint stands.
    if (auto part = DiagramColorsPart(package, drawingPart, rels, relIds)) diagrams[*part] = paint;
    if (auto part = DiagramDrawingPart(package, drawingPart, rels, relIds)) diagrams[*part] = paint;
  }
}

void DrawingRouting::CollectOwners(const Formats::ZipArchive& package, const std::string& sheetName,
                                   const std::string& drawingPart, PartOwners& owners) {
  // Names just the sheet. It is entered before the drawing's XML is loaded, so that the drawing
  // and its SmartArt parts still have an owner if that load fails.
  const UnpaintedElement placeholder{sheetName, std::nullopt};
  RoutingGuarded("Excel.PaintOwners", [&] {
    if (!owners.Has(drawingPart)) owners.Add(drawingPart, placeholder);
    const Relationships& rels = OoxmlParts::ReadRelationships(package, drawingPart);
    for (const auto& [id, rel] : rels.InOrder()) {
      if (!TypeEndsWith(rel.Type, "/diagramDrawing") && !TypeEndsWith(rel.Type, "/diagramColors")) continue;
      const std::string target = RoutedTarget(package, drawingPart, rel.Target);
      if (!owners.Has(target)) owners.Add(target, placeholder);
    }
    // From here on the placeholders give way to owners that name the object, which needs the
    // drawing's own markup.
    auto root = OoxmlParts::LoadXml(package, drawingPart);
    if (!root) return;
    for (const auto& walked : DrawingObjectWalker::Enumerate(root.get(), DrawingNamespaces::Xdr)) {
      const UnpaintedElement element = UnpaintedElement::OfShape(sheetName, CNvPrName(*walked.Object));
      owners.Replace(drawingPart, element);
      if (walked.Kind != SheetObjectKind::SmartArt) continue;
      const XmlElement* relIds = walked.Object->FirstDescendant("relIds");
      if (auto part = DiagramColorsPart(package, drawingPart, rels, relIds)) owners.Replace(*part, element);
      if (auto part = DiagramDrawingPart(package, drawingPart, rels, relIds)) owners.Replace(*part, element);
    }
    for (const auto& frame : ChartPartReader::ChartFrames(package, drawingPart, *root)) {
      if (!frame.ChartPart) continue;
      const UnpaintedElement element = UnpaintedElement::OfChart(sheetName, CNvPrName(*frame.Frame));
      // The user shapes are entered under the same owner as the chart they are drawn over.
      owners.Add(*frame.ChartPart, element);
      if (auto shapes = OoxmlParts::FindPartByRelType(package, *frame.ChartPart, "chartUserShapes"))
        owners.Add(*shapes, element);
    }
  });
}

// Looks exactly two levels down, as in sp/nvSpPr/cNvPr, so a group's member shapes, whose cNvPr
// lies one level deeper, do not lend it their name. The search ends at the first cNvPr even when
// that has no name.
std::optional<std::string> DrawingRouting::CNvPrName(const XmlElement& element) {
  for (const XmlElement* child : element.ChildElements()) {
    for (const XmlElement* grandchild : child->ChildElements()) {
      if (grandchild->LocalName != "cNvPr") continue;
      const std::string* name = grandchild->Attr("name");
      return name ? std::optional<std::string>(*name) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace Ruvex::Excel
