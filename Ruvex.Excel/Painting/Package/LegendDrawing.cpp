/*
 * Builds the XML of a legend and the package entries that tie it to a worksheet. A sheet without a
 * drawing first goes through AssignNewLegendDrawing, which fixes the part name, relationship id
 * and target in the plan; WriteLegendDrawing and one of the relationship writers then work from
 * that entry. An existing drawing only needs AppendLegend, which WriteLegendDrawing also uses
 * after making an empty root. AppendLegend turns the boxes into shapes through LegendShape and
 * puts them in one anchored group.
 */
#include "Ruvex.Excel/Painting/Package/LegendDrawing.h"

#include <charconv>
#include <cmath>
#include <string>

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Painting/Package/DrawingMlEdit.h"
#include "Ruvex.Excel/Painting/Package/PackageEdits.h"
#include "Ruvex.Excel/Painting/Package/XmlRewriter.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

namespace Ns = DrawingNamespaces;
namespace Edit = DrawingMlEdit;

namespace {

using Formats::XmlElement;
using Localization::Loc;

// Used for a relationships part made from nothing; an existing part lends its own root's namespace
// instead.
constexpr std::string_view kLegendPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";

std::unique_ptr<XmlElement> LegendXdr(std::string_view local) { return Edit::New(Ns::Xdr, local); }

std::unique_ptr<XmlElement> LegendA(std::string_view local) { return Edit::New(Ns::A, local); }

XmlElement& AddLegendA(XmlElement& parent, std::string_view local) { return Edit::Append(parent, LegendA(local)); }

XmlElement& AddLegendXdr(XmlElement& parent, std::string_view local) { return Edit::Append(parent, LegendXdr(local)); }

void AddLegendXdrText(XmlElement& parent, std::string_view local, std::string text) {
  AddLegendXdr(parent, local).Nodes.push_back(XmlElement::Node{nullptr, std::move(text)});
}

void AddLegendPoint(XmlElement& xfrm, std::string_view local, std::string_view x, long long xValue, std::string_view y,
                    long long yValue) {
  XmlElement& e = AddLegendA(xfrm, local);
  Edit::SetAttr(e, x, std::to_string(xValue));
  Edit::SetAttr(e, y, std::to_string(yValue));
}

// solidFill, with an alpha child only when the fill is partly transparent.
std::unique_ptr<XmlElement> LegendSolid(std::string_view rgb, double opacity) {
  auto fill = LegendA("solidFill");
  XmlElement& color = AddLegendA(*fill, "srgbClr");
  Edit::SetAttr(color, "val", rgb);
  // DrawingML counts alpha in thousandths of a percent, so an opacity of 0.35 becomes 35000.
  // nearbyint does the rounding and llround only converts the result.
  if (opacity < 1)
    Edit::SetAttr(AddLegendA(color, "alpha"), "val", std::to_string(std::llround(std::nearbyint(opacity * 100000))));
  return fill;
}

std::unique_ptr<XmlElement> LegendDotPattern(std::string_view rgb) {
  auto fill = LegendA("pattFill");
  Edit::SetAttr(*fill, "prst", "pct10");
  Edit::SetAttr(AddLegendA(AddLegendA(*fill, "fgClr"), "srgbClr"), "val", "000000");
  Edit::SetAttr(AddLegendA(AddLegendA(*fill, "bgClr"), "srgbClr"), "val", rgb);
  return fill;
}

std::unique_ptr<XmlElement> LegendFontElement(std::string_view local, const LegendFont& font) {
  auto e = LegendA(local);
  Edit::SetAttr(*e, "typeface", font.Name);
  Edit::SetAttr(*e, "panose", font.Panose);
  Edit::SetAttr(*e, "pitchFamily", std::to_string(font.PitchFamily));
  Edit::SetAttr(*e, "charset", std::to_string(font.Charset));
  return e;
}

// The largest cNvPr id below the root; ids that are missing or not integers count as 0.
long long LargestDrawingObjectId(XmlElement& root) {
  long long largest = 0;
  for (XmlElement* properties : XmlDom::Descendants(root, "cNvPr")) {
    const std::string* id = properties->Attr("id");
    int value = 0;
    if (id) {
      auto [end, ec] = std::from_chars(id->data(), id->data() + id->size(), value);
      // from_chars stops at the first character that is not a digit, so "12a" leaves 12 in value;
      // the check on end turns it back to 0. A negative id can't raise largest, which starts at 0.
      if (ec != std::errc() || end != id->data() + id->size()) value = 0;
    }
    largest = std::max<long long>(largest, value);
  }
  return largest;
}

// A prefix such as "xdr" gives an xmlns:xdr attribute; an empty prefix gives the plain xmlns
// attribute, whose local name is then "xmlns" itself.
Formats::XmlAttribute DeclaringNamespace(std::string_view prefix, std::string_view uri) {
  Formats::XmlAttribute a;
  a.IsNamespaceDeclaration = true;
  a.Prefix = prefix.empty() ? "" : "xmlns";
  a.LocalName = prefix.empty() ? "xmlns" : std::string(prefix);
  a.Value = uri;
  return a;
}

}  // namespace

// One point is 12700 EMU, so 0.75 points give 9525. The tie to even comes from nearbyint under the
// default rounding mode; llround alone would round ties away from zero.
long long LegendDrawing::Emu(double points) { return std::llround(std::nearbyint(points * 12700)); }

void LegendDrawing::AssignNewLegendDrawing(const Formats::ZipArchive& package, const EntryNameSet& entryNames,
                                           LegendPlan& plan, const std::string& sheetPart, const PaintLegend& legend) {
  std::string part;
  // A number is free only if neither the package nor an earlier entry of the plan uses it: with
  // drawing1.xml in the package and drawing2.xml planned for another sheet, this one gets
  // drawing3.xml. Sheets must therefore be planned one after another into the same plan.
  for (long long n = 1;; ++n) {
    part = "xl/drawings/drawing" + std::to_string(n) + ".xml";
    if (entryNames.contains(part)) continue;
    bool planned = false;
    for (const auto& [sheet, drawing] : plan.New) planned = planned || drawing.DrawingPart == part;
    if (!planned) break;
  }
  const Relationships& relationships = OoxmlParts::ReadRelationships(package, sheetPart);
  std::string id = "rIdRuvexLegend";
  for (int n = 2; relationships.Find(id); ++n) id = "rIdRuvexLegend" + std::to_string(n);
  const std::string relsPart = OoxmlParts::RelsPathFor(sheetPart);
  if (!entryNames.contains(relsPart)) plan.NewRels.insert(relsPart);
  // Checked before the insert below, so a sheet planned twice keeps one place in the order while
  // its entry is replaced.
  if (!plan.New.contains(sheetPart)) plan.NewInOrder.push_back(sheetPart);
  plan.New.insert_or_assign(sheetPart,
                            NewLegendDrawing{part, id, PackageEdits::RelativeTarget(sheetPart, part), legend});
}

void LegendDrawing::WriteLegendDrawing(Formats::XmlOutput& output, const PaintLegend& legend,
                                       const PaintColors& colors) {
  XmlDocument document;
  document.Declaration.Version = "1.0";
  document.Declaration.Standalone = 1;
  document.Root = LegendXdr("wsDr");
  // The root declares both namespaces that the legend's elements use. It has no objects yet, so
  // AppendLegend gives the group id 1 and the boxes 2 onwards.
  document.Root->Attributes.push_back(DeclaringNamespace("xdr", Ns::Xdr));
  document.Root->Attributes.push_back(DeclaringNamespace("a", Ns::A));
  AppendLegend(document, legend, colors);
  XmlDom::Save(document, output);
}

void LegendDrawing::AppendLegend(XmlDocument& drawing, const PaintLegend& legend, const PaintColors& colors) {
  if (!drawing.Root) throw Formats::InvalidDataException("drawing が空です。");
  // Read before anything is added, so new ids lie above those in the drawing: with a largest id of
  // 5 the group gets 6 and the boxes 7, 8 and so on.
  const long long baseId = LargestDrawingObjectId(*drawing.Root);
  const long long width = Emu(legend.Width());
  const long long height = Emu(legend.Height());

  auto group = LegendXdr("grpSp");
  XmlElement& groupNames = AddLegendXdr(*group, "nvGrpSpPr");
  XmlElement& groupName = AddLegendXdr(groupNames, "cNvPr");
  Edit::SetAttr(groupName, "id", std::to_string(baseId + 1));
  Edit::SetAttr(groupName, "name", Loc::Get("Legend.GroupName"));
  AddLegendXdr(groupNames, "cNvGrpSpPr");
  XmlElement& xfrm = AddLegendA(AddLegendXdr(*group, "grpSpPr"), "xfrm");
  AddLegendPoint(xfrm, "off", "x", OffsetX, "y", OffsetY);
  AddLegendPoint(xfrm, "ext", "cx", width, "cy", height);
  // The child space equals the group's own offset and extent, so nothing is scaled or shifted and
  // the boxes can use plain sheet EMU coordinates.
  AddLegendPoint(xfrm, "chOff", "x", OffsetX, "y", OffsetY);
  AddLegendPoint(xfrm, "chExt", "cx", width, "cy", height);
  long long id = baseId + 2;
  for (const LegendBox& box : legend.Boxes(colors))
    Edit::Append(*group, LegendShape(box, static_cast<int>(id++), OffsetX, OffsetY));

  // A oneCellAnchor has a start cell and a fixed size but no end cell, which is why resized rows
  // and columns don't stretch the legend. The schema wants from, ext, the object and clientData in
  // this order.
  auto anchor = LegendXdr("oneCellAnchor");
  XmlElement& from = AddLegendXdr(*anchor, "from");
  AddLegendXdrText(from, "col", "0");
  AddLegendXdrText(from, "colOff", std::to_string(OffsetX));
  AddLegendXdrText(from, "row", "0");
  AddLegendXdrText(from, "rowOff", std::to_string(OffsetY));
  XmlElement& extent = AddLegendXdr(*anchor, "ext");
  Edit::SetAttr(extent, "cx", std::to_string(width));
  Edit::SetAttr(extent, "cy", std::to_string(height));
  Edit::Append(*anchor, std::move(group));
  Edit::SetAttr(AddLegendXdr(*anchor, "clientData"), "fLocksWithSheet", "0");
  // Later anchors are drawn over earlier ones, so the legend has to go last.
  Edit::Append(*drawing.Root, std::move(anchor));
}

// Builds the shape in the order the schema asks for: names, properties, then the optional text.
// Positions in the box are points from the legend's corner; each is converted by itself and added
// to the offset, so a box at X 10 with an offset of 101600 lands at 228600.
std::unique_ptr<Formats::XmlElement> LegendDrawing::LegendShape(const LegendBox& box, int id, long long offsetX,
                                                                long long offsetY) {
  auto shape = LegendXdr("sp");
  Edit::SetAttr(*shape, "macro", "");
  Edit::SetAttr(*shape, "textlink", "");
  XmlElement& names = AddLegendXdr(*shape, "nvSpPr");
  XmlElement& name = AddLegendXdr(names, "cNvPr");
  Edit::SetAttr(name, "id", std::to_string(id));
  Edit::SetAttr(name, "name", Loc::Get("Legend.GroupName") + " " + std::to_string(id));
  AddLegendXdr(names, "cNvSpPr");

  XmlElement& properties = AddLegendXdr(*shape, "spPr");
  XmlElement& xfrm = AddLegendA(properties, "xfrm");
  AddLegendPoint(xfrm, "off", "x", offsetX + Emu(box.X), "y", offsetY + Emu(box.Y));
  AddLegendPoint(xfrm, "ext", "cx", Emu(box.W), "cy", Emu(box.H));
  XmlElement& geometry = AddLegendA(properties, "prstGeom");
  Edit::SetAttr(geometry, "prst", "rect");
  AddLegendA(geometry, "avLst");
  // Dots need a fill colour, which becomes the background under black dots; the box's opacity
  // plays no part there. A box with Dots but no Fill gets noFill.
  if (box.Fill && box.Dots) {
    Edit::Append(properties, LegendDotPattern(*box.Fill));
  } else if (box.Fill) {
    Edit::Append(properties, LegendSolid(*box.Fill, box.FillOpacity));
  } else {
    AddLegendA(properties, "noFill");
  }
  XmlElement& line = AddLegendA(properties, "ln");
  if (box.Line) {
    Edit::SetAttr(line, "w", std::to_string(Emu(box.LinePt)));
    Edit::Append(line, LegendSolid(*box.Line, 1));
  } else {
    AddLegendA(line, "noFill");
  }

  if (box.Text) {
    const LegendFont font = PaintLegend::FontFor(Loc::Language());
    XmlElement& body = AddLegendXdr(*shape, "txBody");
    XmlElement& bodyProperties = AddLegendA(body, "bodyPr");
    // With no wrapping and overflow allowed both ways, a label wider than its box runs past the
    // edge rather than breaking or being cut. The side insets of 25400 EMU are 2 points.
    for (auto [attribute, value] : {std::pair{"vertOverflow", "overflow"},
                                    {"horzOverflow", "overflow"},
                                    {"wrap", "none"},
                                    {"lIns", "25400"},
                                    {"tIns", "0"},
                                    {"rIns", "25400"},
                                    {"bIns", "0"},
                                    {"rtlCol", "0"},
                                    {"anchor", "ctr"}})
      Edit::SetAttr(bodyProperties, attribute, value);
    AddLegendA(body, "lstStyle");
    XmlElement& paragraph = AddLegendA(body, "p");
    Edit::SetAttr(AddLegendA(paragraph, "pPr"), "algn", box.Center ? "ctr" : "l");
    XmlElement& run = AddLegendA(paragraph, "r");
    XmlElement& runProperties = AddLegendA(run, "rPr");
    Edit::SetAttr(runProperties, "lang", font.Lang);
    Edit::SetAttr(runProperties, "altLang", "en-US");
    // Font size is in hundredths of a point: 9 points give 900.
    Edit::SetAttr(runProperties, "sz", std::to_string(std::llround(std::nearbyint(box.FontPt * 100))));
    Edit::SetAttr(runProperties, "b", box.Bold ? "1" : "0");
    // The schema places the fill before the latin and ea fonts inside rPr.
    Edit::Append(runProperties, LegendSolid(box.TextColor, 1));
    Edit::Append(runProperties, LegendFontElement("latin", font));
    Edit::Append(runProperties, LegendFontElement("ea", font));
    AddLegendA(run, "t").Nodes.push_back(XmlElement::Node{nullptr, *box.Text});
  }
  return shape;
}

void LegendDrawing::AddLegendRelationship(std::string_view relationships, Formats::XmlOutput& output,
                                          const NewLegendDrawing& drawing) {
  XmlDocument document = XmlDom::Load(relationships);
  if (!document.Root) throw Formats::InvalidDataException("シートの .rels が空です。");
  Edit::Append(*document.Root, LegendRelationship(document.Root->NamespaceUri, drawing));
  XmlDom::Save(document, output);
}

namespace {

// Copies the relationships, their attributes written as a document writes
// them, and adds the legend's last, in the root's namespace.
class LegendRelationshipAdder final : public XmlRewriteHandler {
 public:
  // Keeps only a reference, so the drawing must outlive the adder.
  explicit LegendRelationshipAdder(const NewLegendDrawing& drawing) : drawing_(drawing) {}
  bool SawRoot() const noexcept { return sawRoot_; }

  ElementHandling OnElement(XmlRewriteElement& element) override {
    if (element.Depth() == 0) {
      sawRoot_ = true;
      rootNamespace_ = element.NamespaceUri() ? element.NamespaceUri() : "";
    }
    element.ReadAttributes(attributes_);
    element.WriteStartTag(attributes_);
    return ElementHandling::WroteInPlace;
  }
  void BeforeEnd(const char* /*localName*/, int depth, Formats::XmlStreamWriter& writer) override {
    // Only the end of the root counts: writing there puts the legend's relationship after all
    // those copied.
    if (depth != 0) return;
    writer.StartElementIn(rootNamespace_, "Relationship");
    writer.Attribute("", "Id", drawing_.RelId);
    writer.Attribute("", "Type", LegendDrawing::DrawingRelationshipType);
    writer.Attribute("", "Target", drawing_.Target);
    writer.EndElement();
  }

 private:
  const NewLegendDrawing& drawing_;
  XmlAttrList attributes_;
  std::string rootNamespace_;
  bool sawRoot_ = false;
};

}  // namespace

void LegendDrawing::AddLegendRelationship(Formats::ByteSource& relationships, Formats::XmlOutput& output,
                                          const NewLegendDrawing& drawing) {
  LegendRelationshipAdder adder(drawing);
  XmlRewriter::RewriteXml(relationships, output, adder);
  // Whether there was a root is known only after the rewrite, so output may already have been
  // written to when this throws.
  if (!adder.SawRoot()) throw Formats::InvalidDataException("シートの .rels が空です。");
}

void LegendDrawing::WriteLegendRels(Formats::XmlOutput& output, const NewLegendDrawing& drawing) {
  XmlDocument document;
  document.Declaration.Version = "1.0";
  document.Declaration.Standalone = 1;
  document.Root = Edit::New(kLegendPackageRelationships, "Relationships");
  Edit::Append(*document.Root, LegendRelationship(kLegendPackageRelationships, drawing));
  XmlDom::Save(document, output);
}

// Id must be the one the worksheet's drawing element refers to, and Target is relative to the
// worksheet's folder, as planned by AssignNewLegendDrawing.
std::unique_ptr<Formats::XmlElement> LegendDrawing::LegendRelationship(std::string_view ns,
                                                                       const NewLegendDrawing& drawing) {
  auto relationship = Edit::New(ns, "Relationship");
  Edit::SetAttr(*relationship, "Id", drawing.RelId);
  Edit::SetAttr(*relationship, "Type", DrawingRelationshipType);
  Edit::SetAttr(*relationship, "Target", drawing.Target);
  return relationship;
}

}  // namespace Ruvex::Excel
