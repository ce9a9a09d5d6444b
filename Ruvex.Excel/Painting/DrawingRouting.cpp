/*
 * Reads a drawing part and its relationships from the source package and records, by part name,
 * how the parts below it are painted and who owns them. CollectChartParts pairs each chart part
 * with its paint and passes both to CollectUserShapesPart, ResolveDiagramPaint does the like for
 * SmartArt, and CollectOwners walks the same objects and frames to name their owners. Results go
 * into the maps the caller passes in, so several drawings can add to the same maps and no state is
 * kept between calls.
 */
#include "Ruvex.Excel/Painting/DrawingRouting.h"

#include <ios>
#include <system_error>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/ChartPartReader.h"
#include "Ruvex.Excel/DrawingNamespaces.h"
#include "Ruvex.Excel/DrawingObjectWalker.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/OoxmlParts.h"
#include "Ruvex.Excel/Painting/RelationshipTypeMatch.h"

namespace Ruvex::Excel {

using Core::Model::SheetObjectKind;
using Formats::XmlElement;

namespace {

// Runs `body`; a failure of reading the package is reported and ends it.
template <class Body>
void Guarded(std::string_view tag, Body&& body) {
  // The first failure abandons the rest of `body`, not just the item it was on. Exceptions of
  // other types pass through to the caller.
  try {
    body();
  } catch (const Formats::MalformedDataException&) {
    Core::Common::CaughtFailures::Report(std::current_exception(), tag);
  } catch (const std::ios_base::failure&) {
    Core::Common::CaughtFailures::Report(std::current_exception(), tag);
  } catch (const std::system_error&) {
    Core::Common::CaughtFailures::Report(std::current_exception(), tag);
  }
}

// ResolveDiagramPaint and CollectOwners both name SmartArt parts through this function, so one
// part gets the same key in the paint map and in the owner list.
std::string Target(const Formats::ZipArchive& package, const std::string& source, const Relationship& rel) {
  return OoxmlParts::StoredName(package, OoxmlParts::ResolvePartPath(source, rel.Target));
}

// The relationship named by an attribute in the relationships namespace.
const Relationship* RelOf(const XmlElement& element, std::string_view attribute, const Relationships& rels) {
  // A missing attribute and an id without a relationship both give null, so callers have one case
  // to test.
  const Formats::XmlAttribute* id = element.Attr(attribute, DrawingNamespaces::R);
  return id ? rels.Find(id->Value) : nullptr;
}

// The SmartArt drawing part named by the data part's dataModelExt, resolved
// among the drawing's own relationships.
std::optional<std::string> DiagramDrawingOf(const Formats::ZipArchive& package, const std::string& drawingPart,
                                            const Relationships& rels, const Relationship& data) {
  auto root = OoxmlParts::LoadXml(package, Target(package, drawingPart, data));
  // The root is compared first because the extension element may itself be the root; its
  // descendants are searched only when it is not.
  const XmlElement* ext = root ? (root->LocalName == "dataModelExt" ? root.get() : root->FirstDescendant("dataModelExt"))
                               : nullptr;
  const std::string* relId = ext ? ext->Attr("relId") : nullptr;
  const Relationship* rel = relId ? rels.Find(*relId) : nullptr;
  // Covers a data part that did not load, no extension element, no relId and an id the drawing
  // does not know. The callers then handle the colours part alone.
  if (!rel) return std::nullopt;
  return Target(package, drawingPart, *rel);
}

}  // namespace

void DrawingRouting::CollectChartParts(const Formats::ZipArchive& package, const std::string& drawingPart,
                                       const ReadOnlyMap<int, ChartPaint>* chartPaints, ChartPaintMap& charts,
                                       ChartPaintMap& userShapes) {
  Guarded("Excel.PaintCharts", [&] {
    auto root = OoxmlParts::LoadXml(package, drawingPart);
    if (!root) return;
    for (const auto& frame : ChartPartReader::ChartFrames(package, drawingPart, static_cast<const XmlElement&>(*root))) {
      if (!frame.ChartPart) continue;
      std::optional<ChartPaint> paint;
      if (chartPaints) {
        // Paints are keyed by the frame's index. A chart without an entry is still recorded, with
        // no paint, so that its part is neutralised.
        auto it = (*chartPaints)->find(frame.Index);
        if (it != (*chartPaints)->end()) paint = it->second;
      }
      // Two frames may show the same chart part. The first paint found wins: if frame 0 has none
      // and frame 2 has one, the entry starts empty and takes frame 2's; if frame 0 has one, it
      // stays.
      auto [entry, added] = charts.try_emplace(*frame.ChartPart, paint);
      if (!added && !entry->second) entry->second = paint;
      // The callee has its own guard, so a chart whose user shapes cannot be read does not end the
      // loop over the remaining frames.
      CollectUserShapesPart(package, *frame.ChartPart, paint, userShapes);
    }
  });
}

void DrawingRouting::CollectUserShapesPart(const Formats::ZipArchive& package, const std::string& chartPart,
                                           const std::optional<ChartPaint>& paint, ChartPaintMap& userShapes) {
  Guarded("Excel.PaintCharts", [&] {
    auto part = OoxmlParts::FindPartByRelType(package, chartPart, "chartUserShapes");
    if (!part) return;
    auto it = userShapes.find(*part);
    // An entry that already holds a paint is kept, while an empty one may still be filled by a
    // later chart that shares the part.
    if (it != userShapes.end() && it->second) return;
    // A chart paint without marked shapes is stored as none: the part is neutralised, but there is
    // nothing in it to mark.
    userShapes[*part] = paint && paint->Shapes && !(*paint->Shapes).empty() ? paint : std::nullopt;
  });
}

void DrawingRouting::ResolveDiagramPaint(const Formats::ZipArchive& package, const std::string& drawingPart,
                                         const SheetPaintPlan& plan, const PaintColors& colors,
                                         DiagramPaintMap& diagrams) {
  auto root = OoxmlParts::LoadXml(package, drawingPart);
  if (!root) return;
  const Relationships rels = OoxmlParts::ReadRelationships(package, drawingPart);
  // Counts objects of every kind, because the plan's indexes do. With a plain shape first and a
  // SmartArt second, the SmartArt is index 1; counting below the kind test would make it 0 and
  // look up the wrong object.
  int index = -1;
  for (const auto& object : DrawingObjectWalker::Enumerate(static_cast<const XmlElement*>(root.get()), DrawingNamespaces::Xdr)) {
    ++index;
    if (object.Kind != SheetObjectKind::SmartArt) continue;
    auto kind = plan.ObjectDiffIndexes->find(index);
    // A SmartArt object the plan does not mark gets no entry at all, unlike an unmarked chart.
    if (kind == plan.ObjectDiffIndexes->end()) continue;
    const auto paint = std::make_pair(kind->second, plan.ObjectColors(index, colors));
    const XmlElement* graphic = nullptr;
    // Only a direct child in the main DrawingML namespace counts, and the first one is taken.
    for (const XmlElement* child : object.Object->ChildElements()) {
      if (child->LocalName == "graphic" && child->NamespaceUri == DrawingNamespaces::A) {
        graphic = child;
        break;
      }
    }
    const XmlElement* data = graphic ? graphic->FirstChild("graphicData") : nullptr;
    const XmlElement* relIds = data ? data->FirstChild("relIds") : nullptr;
    if (!relIds) continue;
    // The colours part and the saved drawing part get the same pair. Assignment overwrites, so
    // when two marked objects share a part the later one decides.
    if (const Relationship* cs = RelOf(*relIds, "cs", rels)) diagrams[Target(package, drawingPart, *cs)] = paint;
    if (const Relationship* dm = RelOf(*relIds, "dm", rels)) {
      if (auto drawing = DiagramDrawingOf(package, drawingPart, rels, *dm)) diagrams[*drawing] = paint;
    }
  }
}

void DrawingRouting::CollectOwners(const Formats::ZipArchive& package, const std::string& sheetName,
                                   const std::string& drawingPart, PartOwners& owners) {
  // Names the sheet only. It is entered before the drawing XML is parsed, so that a part has an
  // owner to report even if the parsing below fails.
  const UnpaintedElement placeholder{sheetName, std::nullopt};
  Guarded("Excel.PaintOwners", [&] {
    if (!owners.Has(drawingPart)) owners.Add(drawingPart, placeholder);
    const Relationships rels = OoxmlParts::ReadRelationships(package, drawingPart);
    for (const auto& [id, rel] : rels.InOrder()) {
      // Only these two kinds of SmartArt part get a placeholder here; chart parts are added
      // further down, once their frame is known.
      if (!RelationshipTypeEndsWith(rel.Type, "/diagramDrawing") && !RelationshipTypeEndsWith(rel.Type, "/diagramColors")) continue;
      const std::string target = Target(package, drawingPart, rel);
      if (!owners.Has(target)) owners.Add(target, placeholder);
    }
    auto root = OoxmlParts::LoadXml(package, drawingPart);
    if (!root) return;
    const XmlElement& drawing = *root;
    for (const auto& object : DrawingObjectWalker::Enumerate(&drawing, DrawingNamespaces::Xdr)) {
      const UnpaintedElement element = UnpaintedElement::OfShape(sheetName, CNvPrName(*object.Object));
      // Each object is offered as the owner of the drawing part too, so which of several names
      // stays is up to PartOwners::Replace.
      owners.Replace(drawingPart, element);
      if (object.Kind != SheetObjectKind::SmartArt) continue;
      const XmlElement* relIds = object.Object->FirstDescendant("relIds");
      if (!relIds) continue;
      if (const Relationship* cs = RelOf(*relIds, "cs", rels)) owners.Replace(Target(package, drawingPart, *cs), element);
      if (const Relationship* dm = RelOf(*relIds, "dm", rels)) {
        if (auto diagram = DiagramDrawingOf(package, drawingPart, rels, *dm)) owners.Replace(*diagram, element);
      }
    }
    for (const auto& frame : ChartPartReader::ChartFrames(package, drawingPart, drawing)) {
      if (!frame.ChartPart) continue;
      const UnpaintedElement element = UnpaintedElement::OfChart(sheetName, CNvPrName(*frame.Frame));
      // The chart's user shapes are entered under the chart's own name, as they have no frame in
      // the sheet's drawing.
      owners.Add(*frame.ChartPart, element);
      if (auto shapes = OoxmlParts::FindPartByRelType(package, *frame.ChartPart, "chartUserShapes")) {
        owners.Add(*shapes, element);
      }
    }
  });
}

std::optional<std::string> DrawingRouting::CNvPrName(const XmlElement& element) {
  for (const XmlElement* child : element.ChildElements()) {
    for (const XmlElement* grandchild : child->ChildElements()) {
      if (grandchild->LocalName != "cNvPr") continue;
      const std::string* name = grandchild->Attr("name");
      // The first cNvPr decides. If it has no name attribute the result is none and later ones are
      // not looked at; an empty name comes back as an empty string.
      return name ? std::optional<std::string>(*name) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace Ruvex::Excel
