/*
 * Strips a drawing tree of its own colours by walking it for shape properties, group properties
 * and text properties and editing each in place. Three entry points share one cleaning routine and
 * differ only in the namespace of the shape-level elements; the fills, lines and text properties
 * inside are DrawingML in each case. The colours part of a diagram has no shapes and goes through
 * a separate recursive walk that replaces whole colour lists.
 */
#include "Ruvex.Excel/Painting/Package/DrawingColorCleaner.h"

#include <vector>

#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Painting/Package/DrawingMlEdit.h"

namespace Ruvex::Excel {

namespace Ns = DrawingNamespaces;
namespace Edit = DrawingMlEdit;

namespace {

using Formats::XmlElement;

// Removes the matching children before descending, so the recursion does not enter subtrees that
// are going away. Nodes without an element are passed over.
void RemoveShapeStylesIn(XmlElement& e, std::string_view ns, std::string_view local) {
  Edit::Remove(e, [&](const XmlElement& c) { return Edit::Is(c, ns, local); });
  for (auto& n : e.Nodes)
    if (n.Element) RemoveShapeStylesIn(*n.Element, ns, local);
}

// A shape without a fill of its own would show the fill its theme style or
// its group gives it; an explicit empty fill shows nothing.
void NeutraliseShapeFill(XmlElement& properties, bool ofPicture) {
  // Three outcomes: a blipFill keeps the shape's fill as it is, a picture without a fill stays
  // without one, and anything else ends with the empty fill, also when it had no fill before.
  const std::vector<XmlElement*> fills = Edit::FillChildren(properties);
  for (XmlElement* f : fills)
    if (Edit::Is(*f, Ns::A, "blipFill")) return;  // picture and texture fills stay
  if (fills.empty() && ofPicture) return;
  Edit::PlaceFill(properties, DrawingColorCleaner::NeutralFill());
}

// A picture without an outline returns before LineAfterFills is asked for a line. Otherwise only
// the line's fill is exchanged, so its other settings, such as width and dashes, survive.
void GrayShapeOutline(XmlElement& properties, bool ofPicture) {
  if (!Edit::Child(properties, Ns::A, "ln") && ofPicture) return;
  XmlElement& line = Edit::LineAfterFills(properties);
  Edit::Remove(line, [](const XmlElement& e) { return Edit::IsFill(e); });
  // The schema puts a line's fill before its dash, join and arrow ends, hence position 0.
  Edit::InsertAt(line, 0, DrawingColorCleaner::GrayLineFill());
}

bool ShapeBelongsToPicture(const XmlElement& properties, std::string_view ns) {
  return properties.Parent && Edit::Is(*properties.Parent, ns, "pic");
}

// An empty result means the list gets transparent white, not a plain colour.
std::string_view CleanedDiagramListColor(std::string_view list) {
  if (list == "linClrLst" || list == "txLinClrLst") return "808080";
  if (list == "txFillClrLst") return "000000";
  return {};
}

// Matches lists by the end of their name, so fillClrLst and effectClrLst are both caught, and
// searches deeper only in elements that are not such lists.
void CleanDiagramColorLists(XmlElement& e) {
  for (auto& n : e.Nodes) {
    if (!n.Element) continue;
    XmlElement& list = *n.Element;
    const std::string& name = list.LocalName;
    if (list.NamespaceUri == Ns::Dgm && name.size() > 5 && name.ends_with("ClrLst")) {
      // A list may hold several colours; all go, and a single one takes their place.
      Edit::RemoveAllNodes(list);
      const std::string_view rgb = CleanedDiagramListColor(name);
      if (rgb.empty()) {
        XmlElement& color = Edit::Append(list, Edit::NewWithVal("srgbClr", "FFFFFF"));
        // The alpha is a child of the colour, not of the list; 0 makes the white fully
        // transparent.
        Edit::Append(color, Edit::NewWithVal("alpha", "0"));
      } else {
        Edit::Append(list, Edit::NewWithVal("srgbClr", rgb));
      }
      continue;
    }
    CleanDiagramColorLists(list);
  }
}

}  // namespace

void DrawingColorCleaner::Clean(XmlDocument& doc) {
  if (doc.Root) CleanShapes(*doc.Root, Ns::Xdr);
}

void DrawingColorCleaner::CleanChartUserShapes(XmlDocument& doc) {
  if (doc.Root) CleanShapes(*doc.Root, Ns::Cdr);
}

void DrawingColorCleaner::CleanDiagramDrawing(XmlDocument& doc) {
  if (doc.Root) CleanShapes(*doc.Root, Ns::Dsp);
}

void DrawingColorCleaner::CleanDiagramColors(XmlDocument& doc) {
  if (doc.Root) CleanDiagramColorLists(*doc.Root);
}

// Once the style references are gone, a shape has only its own properties and what its group
// passes on, and the loops below then set those explicitly. The fill is settled before the
// outline, because the line element has to follow the fill in the properties.
void DrawingColorCleaner::CleanShapes(XmlElement& root, std::string_view ns) {
  RemoveShapeStylesIn(root, ns, "style");
  for (XmlElement* properties : Edit::Descendants(root, ns, "spPr")) {
    Edit::Remove(*properties, [](const XmlElement& e) { return Edit::Is(e, Ns::A, "effectLst"); });
    const bool ofPicture = ShapeBelongsToPicture(*properties, ns);
    NeutraliseShapeFill(*properties, ofPicture);
    GrayShapeOutline(*properties, ofPicture);
  }
  for (XmlElement* properties : Edit::Descendants(root, ns, "grpSpPr")) {
    Edit::Remove(*properties, [](const XmlElement& e) { return Edit::Is(e, Ns::A, "effectLst"); });
    NeutraliseShapeFill(*properties, ShapeBelongsToPicture(*properties, ns));  // groups get no outline
  }
  // Text properties are looked up in the DrawingML main namespace whatever `ns` is. Removing their
  // fill leaves the size, font and other settings in place.
  for (std::string_view name : {"rPr", "defRPr", "endParaRPr"})
    for (XmlElement* run : Edit::Descendants(root, Ns::A, name))
      Edit::Remove(*run, [](const XmlElement& e) { return Edit::IsFill(e); });
}

// Each call makes a new element, because placing it in a tree hands over its ownership.
std::unique_ptr<Formats::XmlElement> DrawingColorCleaner::NeutralFill() { return Edit::New(Ns::A, "noFill"); }

std::unique_ptr<Formats::XmlElement> DrawingColorCleaner::GrayLineFill() { return Edit::SolidFill("808080"); }

bool DrawingColorCleaner::IsFill(const XmlElement& e) noexcept { return Edit::IsFill(e); }

}  // namespace Ruvex::Excel
