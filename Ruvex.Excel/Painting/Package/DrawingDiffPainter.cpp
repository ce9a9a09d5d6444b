/*
 * Marks differing drawing objects by giving them a translucent fill and an opaque outline in the
 * colour of their kind of difference. Objects of a sheet drawing are found by their position in
 * the walk and matched with the comparison's indexes, whereas the other entry points use one kind
 * for the whole document. All shape marks go through the same fill and line helpers, which replace
 * what is there, so painting a shape again does not pile up fills. Diagram colour lists are
 * rewritten directly, and red text is a separate step done only on request.
 */
#include "Ruvex.Excel/Painting/Package/DrawingDiffPainter.h"

#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/DrawingObjectWalker.h"
#include "Ruvex.Excel/Painting/Package/DrawingMlEdit.h"
#include "Ruvex.Excel/Painting/Planning/PaintTones.h"

namespace Ruvex::Excel {

namespace Ns = DrawingNamespaces;
namespace Edit = DrawingMlEdit;

namespace {

using Core::Comparison::ObjectDiffKind;
using Core::Model::SheetObjectKind;
using Formats::XmlElement;

// Shared by shape fills and diagram fill lists so that both are equally see-through; lines are
// drawn without it.
constexpr std::string_view kObjectMarkAlpha = "30000";

// Only Changed takes the difference colour; every other kind takes the redundant one.
std::string ObjectMarkRgb(ObjectDiffKind kind, const PaintColors& colors) {
  return PaintTones::Rgb(kind == ObjectDiffKind::Changed ? colors.DiffCell : colors.Redundant);
}

void MarkObjectShapeProperties(XmlElement& shapeProperties, std::string_view rgb) {
  DrawingDiffPainter::SetFill(shapeProperties, rgb, true);
  DrawingDiffPainter::SetLine(shapeProperties, rgb);
}

// The old fill goes first, since run properties may hold only one. The new one is placed behind an
// existing ln, because the schema wants the text outline before the fill.
void PutRedRunFill(XmlElement& runProperties) {
  Edit::Remove(runProperties, [](const XmlElement& e) { return Edit::IsFill(e); });
  Edit::InsertAfterLast(runProperties, Edit::SolidFill("FF0000"),
                        [](const XmlElement& e) { return Edit::Is(e, Ns::A, "ln"); });
}

}  // namespace

// The map's keys are positions in the order DrawingObjectWalker yields objects, counted from 0, so
// the comparison must have numbered them by the same walk. Without a plan the general colours
// apply and no text turns red.
void DrawingDiffPainter::PaintShapes(XmlDocument& drawingDoc, const ReadOnlyMap<int, ObjectDiffKind>& diffIndexes,
                                     const PaintColors& colors, std::string_view ns, const SheetPaintPlan* plan) {
  if (!drawingDoc.Root) return;
  int index = -1;
  for (const auto& walked : DrawingObjectWalker::Enumerate(drawingDoc.Root.get(), ns)) {
    // Counted before anything is skipped. If object 1 is SmartArt and objects 1 and 2 differ, 1 is
    // passed over here and 2 still finds its own entry.
    ++index;
    auto entry = diffIndexes->find(index);
    if (entry == diffIndexes->end() || walked.Kind == SheetObjectKind::SmartArt) continue;
    XmlElement* shapeProperties = Edit::Child(*walked.Object, ns, "spPr");
    if (!shapeProperties) continue;
    // Asked for each object, since the plan can give a single object colours that differ from the
    // general ones.
    const PaintColors objectColors = plan ? plan->ObjectColors(index, colors) : colors;
    MarkObjectShapeProperties(*shapeProperties, ObjectMarkRgb(entry->second, objectColors));
    if (plan) {
      auto own = plan->ObjectPaints->find(index);
      if (own != plan->ObjectPaints->end() && own->second.RedFont) SetTextRed(*walked.Object);
    }
  }
}

// All shapes found get the same mark, so no index is needed. Pictures are left out here, unlike in
// PaintShapes, where a picture with shape properties is marked.
void DrawingDiffPainter::PaintMetroShape(XmlDocument& doc, ObjectDiffKind kind, const PaintColors& colors,
                                         bool redText) {
  if (!doc.Root) return;
  const std::string rgb = ObjectMarkRgb(kind, colors);
  for (const auto& walked : DrawingObjectWalker::EnumerateMetro(doc.Root.get())) {
    if (walked.Kind == SheetObjectKind::Picture || walked.Kind == SheetObjectKind::SmartArt) continue;
    XmlElement* shapeProperties = Edit::Child(*walked.Object, Ns::Xdr, "spPr");
    if (!shapeProperties) continue;
    MarkObjectShapeProperties(*shapeProperties, rgb);
    if (redText) SetTextRed(*walked.Object);
  }
}

void DrawingDiffPainter::PaintDiagramDrawing(XmlDocument& doc, ObjectDiffKind kind, const PaintColors& colors) {
  if (!doc.Root) return;
  const std::string rgb = ObjectMarkRgb(kind, colors);
  for (XmlElement* shapeProperties : Edit::Descendants(*doc.Root, Ns::Dsp, "spPr"))
    MarkObjectShapeProperties(*shapeProperties, rgb);
}

// Only the fill and line lists are changed; the text colour lists stay as they are.
void DrawingDiffPainter::PaintDiagramColors(XmlDocument& doc, ObjectDiffKind kind, const PaintColors& colors) {
  if (!doc.Root) return;
  const std::string rgb = ObjectMarkRgb(kind, colors);
  for (std::string_view name : {"fillClrLst", "linClrLst"}) {
    for (XmlElement* list : Edit::Descendants(*doc.Root, Ns::Dgm, name)) {
      // Emptied first so that the mark is the only colour in the list.
      Edit::RemoveAllNodes(*list);
      XmlElement& color = Edit::Append(*list, Edit::NewWithVal("srgbClr", rgb));
      // The line list keeps the full colour, matching the opaque outlines drawn on shapes.
      if (name == "fillClrLst") Edit::Append(color, Edit::NewWithVal("alpha", kObjectMarkAlpha));
    }
  }
}

void DrawingDiffPainter::SetFill(XmlElement& shapeProperties, std::string_view rgb, bool withAlpha) {
  Edit::PlaceFill(shapeProperties,
                  Edit::SolidFill(rgb, withAlpha ? std::optional<std::string_view>(kObjectMarkAlpha) : std::nullopt));
}

// Only the fill of the line is replaced, and it goes to the front, where the schema expects it.
// Width and dashes stay as the source had them.
void DrawingDiffPainter::SetLine(XmlElement& shapeProperties, std::string_view rgb) {
  XmlElement* line = &Edit::LineAfterFills(shapeProperties);
  Edit::Remove(*line, [](const XmlElement& e) { return Edit::IsFill(e); });
  Edit::InsertAt(*line, 0, Edit::SolidFill(rgb));
}

// Runs without properties must get an empty rPr before the second loop, which colours only
// property elements that exist; in the other order their text would stay unmarked. The new rPr
// goes to position 0 because it has to precede the run's text.
void DrawingDiffPainter::SetTextRed(XmlElement& shape) {
  for (XmlElement* run : Edit::Descendants(shape, Ns::A, "r"))
    if (!Edit::Child(*run, Ns::A, "rPr")) Edit::InsertAt(*run, 0, Edit::New(Ns::A, "rPr"));
  for (std::string_view name : {"rPr", "endParaRPr", "defRPr"})
    for (XmlElement* properties : Edit::Descendants(shape, Ns::A, name)) PutRedRunFill(*properties);
}

}  // namespace Ruvex::Excel
