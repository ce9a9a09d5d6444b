// The drawing-object members of ExcelReader: shapes, connectors, pictures and
// SmartArt of a sheet's drawing part, as walked by DrawingObjectWalker.
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Excel/Ooxml/DiagramDataText.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/DrawingObjectWalker.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

using Core::Model::SheetObject;
using Core::Model::SheetObjectKind;
using Formats::XmlElement;
namespace Ns = DrawingNamespaces;

namespace {

// Finds the first direct child that matches both namespace and local name, skipping nodes that
// hold no element. The pointer belongs to the tree and is valid only as long as the tree is.
const XmlElement* Child(const XmlElement& e, std::string_view ns, std::string_view local) {
  for (const auto& node : e.Nodes) {
    if (node.Element && node.Element->LocalName == local && node.Element->NamespaceUri == ns) return node.Element.get();
  }
  return nullptr;
}

// The integer in xdr:from/xdr:<which>; 0 when absent.
int AnchorIndex(const XmlElement& anchor, std::string_view which) {
  // An anchor without a from element, such as one placed by absolute position, falls back to 0.
  // Text that is present but no integer throws, and under TryReadObjects that makes the objects of
  // the whole sheet unreadable.
  const XmlElement* from = Child(anchor, Ns::Xdr, "from");
  const XmlElement* cell = from ? Child(*from, Ns::Xdr, which) : nullptr;
  if (!cell) return 0;
  const std::string text = cell->Text();
  const auto value = Core::Common::ParseInt32(text);
  if (!value) throw Core::Common::FormatException("Anchor " + std::string(which) + " is not an integer: " + text);
  return *value;
}

}  // namespace

// Turns any failure of ReadObjects into a report and a null list. A sheet without objects gives
// the shared empty list, so null keeps its one meaning for BuildSheet.
ExcelReader::ObjectList ExcelReader::TryReadObjects(const Formats::ZipArchive& archive, const std::string& sheetPart) {
  try {
    auto objects = ReadObjects(archive, sheetPart);
    // Most sheets have none; a run over thousands of books keeps every list.
    static const auto kNoObjects = std::make_shared<const std::vector<SheetObject>>();
    if (objects.empty()) return kNoObjects;
    return std::make_shared<const std::vector<SheetObject>>(std::move(objects));
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.ReadObjects");
    return nullptr;
  }
}

std::vector<SheetObject> ExcelReader::ReadObjects(const Formats::ZipArchive& archive, const std::string& sheetPart) {
  const std::optional<std::string> drawing = OoxmlParts::FindPartByRelType(archive, sheetPart, "drawing");
  // A sheet without a drawing relationship is normal and gives an empty list, not an error.
  if (!drawing) return {};
  return ReadObjectsIn(archive, *drawing, Ns::Xdr, true);
}

// Serves both sheet drawings and the shapes on charts, which differ in namespace and in having
// cell anchors. There is no recovery per object: an exception on one of them discards those
// already collected.
std::vector<SheetObject> ExcelReader::ReadObjectsIn(const Formats::ZipArchive& archive, const std::string& drawingPart,
                                                    std::string_view objectNamespace, bool hasCellAnchors) {
  std::vector<SheetObject> objects;
  const std::unique_ptr<XmlElement> root = StrictNamespaces::LoadXml(archive, drawingPart);
  if (!root) return objects;
  for (const auto& [anchor, object, kind] : DrawingObjectWalker::Enumerate(root.get(), objectNamespace)) {
    // The anchor is dereferenced only when the caller says that cell anchors exist; otherwise row
    // and column are 0, which is A1.
    const int row = hasCellAnchors ? AnchorIndex(*anchor, "row") : 0;
    const int column = hasCellAnchors ? AnchorIndex(*anchor, "col") : 0;
    StruckText text;
    std::optional<std::string> geometry;
    // The kind decides where text and geometry come from. Connectors and pictures keep an empty
    // text, and pictures and SmartArt get a fixed geometry word because they are not described by
    // a preset shape here.
    switch (kind) {
      case SheetObjectKind::Shape:
        text = TxBodyText(Child(*object, objectNamespace, "txBody"));
        geometry = GeometryOf(*object, objectNamespace);
        break;
      case SheetObjectKind::Connector:
        geometry = GeometryOf(*object, objectNamespace);
        break;
      case SheetObjectKind::Picture:
        geometry = "picture";
        break;
      case SheetObjectKind::SmartArt:
        // SmartArt keeps its text in a data part of its own, so the frame supplies only a
        // relationship id, which DiagramText follows from the drawing part.
        text = DiagramText(archive, drawingPart, DataRelIdOf(*object));
        geometry = "smartArt";
        break;
    }
    objects.emplace_back(kind, row, column, std::move(text.Text), std::move(geometry),
                         SizeOf(*object, objectNamespace, "cx"), SizeOf(*object, objectNamespace, "cy"),
                         NameOf(*object, objectNamespace), std::move(text.Strikes));
  }
  return objects;
}

// The cNvPr element sits one level down, in a wrapper whose name differs by kind (nvSpPr, nvPicPr
// and so on), so it is looked for under any child. The first one found decides, even when it has
// no name attribute.
std::optional<std::string> ExcelReader::NameOf(const XmlElement& object, std::string_view objectNamespace) {
  for (const auto& child : object.Nodes) {
    if (!child.Element) continue;
    if (const XmlElement* props = Child(*child.Element, objectNamespace, "cNvPr")) {
      const std::string* name = props->Attr("name");
      return name ? std::optional<std::string>(*name) : std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ExcelReader::GeometryOf(const XmlElement& object, std::string_view objectNamespace) {
  const XmlElement* shapeProps = Child(object, objectNamespace, "spPr");
  if (!shapeProps) return std::nullopt;
  // A preset gives its own name, so prst="rect" returns "rect". A preset element without that
  // attribute falls through to the test for custom geometry.
  if (const XmlElement* preset = Child(*shapeProps, Ns::A, "prstGeom")) {
    if (const std::string* prst = preset->Attr("prst")) return *prst;
  }
  if (Child(*shapeProps, Ns::A, "custGeom")) return "custom";
  return std::nullopt;
}

// Reads one side of the extent, named by attribute: cx="914400" gives 914400, which is one inch in
// EMU. A missing element anywhere on the way gives 0.
std::int64_t ExcelReader::SizeOf(const XmlElement& object, std::string_view objectNamespace,
                                 std::string_view attribute) {
  const XmlElement* shapeProps = Child(object, objectNamespace, "spPr");
  const XmlElement* xfrm = shapeProps ? Child(*shapeProps, Ns::A, "xfrm") : nullptr;
  // Graphic frames carry their transform directly.
  if (!xfrm) xfrm = Child(object, objectNamespace, "xfrm");
  const XmlElement* ext = xfrm ? Child(*xfrm, Ns::A, "ext") : nullptr;
  const std::string* value = ext ? ext->Attr(attribute) : nullptr;
  if (!value) return 0;
  const auto size = Core::Common::ParseInt64(*value);
  if (!size) throw Core::Common::FormatException("Extent is not an integer: " + *value);
  return *size;
}

StruckText ExcelReader::TxBodyText(const XmlElement* txBody) {
  if (!txBody) return {};
  StruckTextBuilder text;
  for (const XmlElement* p : txBody->Children("p")) {
    // The children are picked by local name, so paragraphs of another namespace have to be
    // filtered out here.
    if (p->NamespaceUri != Ns::A) continue;
    // The line feed goes in front of a paragraph, and only once there is text, so leading empty
    // paragraphs add nothing. Paragraphs "A", "" and "B" give A, two line feeds, B. Feeds left by
    // empty paragraphs at the end are trimmed on return.
    if (!text.Empty()) text.AppendLineFeed();
    text.AppendRuns(*p);
  }
  return text.TrimmedOfLineFeeds();
}

StruckText ExcelReader::DiagramText(const Formats::ZipArchive& archive, const std::string& drawingPart,
                                    const std::optional<std::string>& dataRelId) {
  // A frame without an id, or with an id that no relationship matches, yields empty text, so the
  // object itself is still listed.
  if (!dataRelId) return {};
  const Relationships& rels = OoxmlParts::ReadRelationships(archive, drawingPart);
  const Relationship* rel = rels.Find(*dataRelId);
  if (!rel) return {};
  // Relationship targets are relative to the part that owns them, hence the drawing part as base.
  // The result is then matched to the name under which the archive stores it.
  const std::string part = OoxmlParts::StoredName(archive, OoxmlParts::ResolvePartPath(drawingPart, rel->Target));
  const std::unique_ptr<XmlElement> data = StrictNamespaces::LoadXml(archive, part);
  return DiagramDataText::Extract(data.get());
}

std::optional<std::string> ExcelReader::DataRelIdOf(const XmlElement& frame) {
  const XmlElement* graphic = Child(frame, Ns::A, "graphic");
  const XmlElement* data = graphic ? Child(*graphic, Ns::A, "graphicData") : nullptr;
  if (!data) return std::nullopt;
  for (const XmlElement* child : data->ChildElements()) {
    // The element is matched by local name alone, but its dm attribute must be in the
    // relationships namespace. The first relIds element settles the result, with or without that
    // attribute.
    if (child->LocalName != "relIds") continue;
    const Formats::XmlAttribute* dm = child->Attr("dm", Ns::R);
    return dm ? std::optional<std::string>(dm->Value) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace Ruvex::Excel
