// Neutralising and marking drawing objects on hand-written DrawingML: sheet
// drawings, chart user shapes, shape blobs and SmartArt parts.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Painting/Package/DrawingColorCleaner.h"
#include "Ruvex.Excel/Painting/Package/DrawingDiffPainter.h"
#include "Ruvex.Excel/tests/Painting/Package/DrawingMlTestSupport.h"

namespace Ruvex::Excel {
namespace {

using Core::Comparison::ObjectDiffKind;
using Formats::XmlElement;
using namespace DrawingMlTesting;

std::string DrawingXml(const std::string& anchors) {
  return R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
         R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
         anchors + "</xdr:wsDr>";
}

// Each anchor holds one object, so the order of the anchors gives the numbers by which the marks
// below address objects, counted from 0.
std::string AnchoredXml(const std::string& object) {
  return R"(<xdr:twoCellAnchor><xdr:from/><xdr:to/>)" + object + R"(<xdr:clientData/></xdr:twoCellAnchor>)";
}

// The properties go inside spPr; rest follows it, which is where a style or a text body belongs.
std::string ShapeXml(const std::string& name, const std::string& properties, const std::string& rest = "") {
  return R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="2" name=")" + name + R"("/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>)" +
         properties + "</xdr:spPr>" + rest + "</xdr:sp>";
}

const std::string kShapeGeometry =
    R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm><a:prstGeom prst="rect"/>)";
// Two runs: the first has properties with a green fill, the second has none, so a test can tell
// changing run properties from creating them.
const std::string kShapeText =
    R"(<xdr:txBody><a:bodyPr/><a:p><a:r><a:rPr><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:rPr><a:t>x</a:t></a:r><a:r><a:t>y</a:t></a:r></a:p></xdr:txBody>)";

// Includes the properties of pictures and graphic frames, but not those of a group, whose element
// is called grpSpPr. Positions in this list therefore need not equal object numbers.
std::vector<const XmlElement*> ShapePropertiesOf(const XmlDocument& doc) { return doc.Root->Descendants("spPr"); }

TEST(DrawingPainterTests, CleaningGivesEveryShapeANeutralLook) {
  // Six elements named spPr come out of this, in the order Filled, Bare, Textured, Inner and the
  // two pictures. The group adds only its grpSpPr.
  XmlDocument doc = XmlDom::Load(DrawingXml(
      AnchoredXml(ShapeXml(
          "Filled",
          kShapeGeometry +
              R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:effectLst><a:outerShdw/></a:effectLst>)",
          R"(<xdr:style><a:lnRef idx="1"/></xdr:style>)" + kShapeText)) +
      AnchoredXml(ShapeXml("Bare", kShapeGeometry)) +
      AnchoredXml(ShapeXml("Textured", kShapeGeometry + R"(<a:blipFill><a:blip r:embed="rId1"/></a:blipFill>)")) +
      AnchoredXml(R"(<xdr:grpSp><xdr:nvGrpSpPr/><xdr:grpSpPr><a:xfrm/></xdr:grpSpPr>)" + ShapeXml("Inner", "") +
                  "</xdr:grpSp>") +
      AnchoredXml(R"(<xdr:pic><xdr:nvPicPr/><xdr:blipFill/><xdr:spPr>)" + kShapeGeometry + R"(</xdr:spPr></xdr:pic>)") +
      AnchoredXml(R"(<xdr:pic><xdr:nvPicPr/><xdr:blipFill/><xdr:spPr>)" + kShapeGeometry +
                  R"(<a:ln><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill></a:ln></xdr:spPr></xdr:pic>)")));
  DrawingColorCleaner::Clean(doc);
  const auto properties = ShapePropertiesOf(doc);
  ASSERT_EQ(properties.size(), 6u);

  // The filled rectangle: no fill where its fill was, gray outline, no
  // effects, no theme style; its text keeps its runs but not their colours.
  EXPECT_EQ(ChildNames(properties[0]), (std::vector<std::string>{"xfrm", "prstGeom", "noFill", "ln"}));
  EXPECT_EQ(FillOf(properties[0]->FirstChild("ln")), "808080");
  EXPECT_TRUE(doc.Root->Descendants("style").empty());
  EXPECT_EQ(doc.Root->Descendants("r").size(), 2u);
  // The run properties element itself stays, only emptied.
  EXPECT_EQ(ChildNames(doc.Root->FirstDescendant("rPr")), std::vector<std::string>{});
  // Without a fill: one right after the geometry.
  EXPECT_EQ(ChildNames(properties[1]), (std::vector<std::string>{"xfrm", "prstGeom", "noFill", "ln"}));
  // A picture fill stays.
  EXPECT_EQ(ChildNames(properties[2]), (std::vector<std::string>{"xfrm", "prstGeom", "blipFill", "ln"}));
  // The group: no fill after its xfrm, no outline; its member like any shape.
  const XmlElement* group = doc.Root->FirstDescendant("grpSpPr");
  EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"xfrm", "noFill"}));
  // Inner started with empty properties, so with no geometry to follow, the fill comes first.
  EXPECT_EQ(ChildNames(properties[3]), (std::vector<std::string>{"noFill", "ln"}));
  // Pictures: none without an outline gets one; one that had it turns gray.
  EXPECT_EQ(ChildNames(properties[4]), (std::vector<std::string>{"xfrm", "prstGeom"}));
  EXPECT_EQ(FillOf(properties[5]->FirstChild("ln")), "808080");
}

TEST(DrawingPainterTests, OnlyTheMarkedObjectsAreFilled) {
  const std::string shapes =
      AnchoredXml(ShapeXml("One", kShapeGeometry)) + AnchoredXml(ShapeXml("Two", kShapeGeometry, kShapeText)) +
      AnchoredXml(ShapeXml("Three", kShapeGeometry + R"(<a:blipFill/>)")) +
      AnchoredXml(
          R"(<xdr:graphicFrame><xdr:nvGraphicFramePr/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/diagram"><dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram"/></a:graphicData></a:graphic><xdr:spPr/></xdr:graphicFrame>)");
  // Cleaning runs first, so painting starts from shapes that already have a noFill and a gray
  // outline and has to replace both.
  XmlDocument doc = XmlDom::Load(DrawingXml(shapes));
  DrawingColorCleaner::Clean(doc);
  // Keys are object numbers from 0. Object 0 has no mark, and 7 is beyond the last of the four
  // objects and must be ignored.
  const ReadOnlyMap<int, ObjectDiffKind> marks({{1, ObjectDiffKind::OnlyA},
                                                {2, ObjectDiffKind::Changed},
                                                {3, ObjectDiffKind::Changed},
                                                {7, ObjectDiffKind::Changed}});
  DrawingDiffPainter::PaintShapes(doc, marks, PaintColors::Default(), DrawingNamespaces::Xdr, nullptr);
  const auto properties = ShapePropertiesOf(doc);
  // The unmarked shape keeps the neutral look that cleaning gave it.
  EXPECT_EQ(FillOf(properties[0]), "none");
  // Alpha is in thousandths of a percent, so 30000 means a fill of 30 percent opacity through
  // which the content stays readable.
  EXPECT_EQ(FillOf(properties[1]), "FF8080/30000");
  // The outline takes the same colour without alpha, so it is fully opaque.
  EXPECT_EQ(FillOf(properties[1]->FirstChild("ln")), "FF8080");
  // The mark takes the place of the noFill instead of joining it, as a shape may have only one
  // fill.
  EXPECT_EQ(ChildNames(properties[1]), (std::vector<std::string>{"xfrm", "prstGeom", "solidFill", "ln"}));
  // A changed picture-filled shape loses its picture fill to the mark.
  EXPECT_EQ(ChildNames(properties[2]), (std::vector<std::string>{"xfrm", "prstGeom", "solidFill", "ln"}));
  EXPECT_EQ(FillOf(properties[2]), "FFFF00/30000");
  EXPECT_EQ(FillOf(properties[3]), "none");  // a SmartArt frame is marked through its own parts
  EXPECT_TRUE(doc.Root->Descendants("rPr")[0]->ChildElements().empty());  // two-way: no red text
}

TEST(DrawingPainterTests, ThreeWayFillsWithRedText) {
  // The drawing is not cleaned here, so the first run still has its green text fill when painting
  // starts.
  XmlDocument doc = XmlDom::Load(DrawingXml(AnchoredXml(ShapeXml("One", kShapeGeometry, kShapeText)) +
                                            AnchoredXml(ShapeXml("Two", kShapeGeometry))));
  SheetPaintPlan plan;
  // The colour is written as eight digits with alpha in front; FFFF8080 becomes FF8080, and the
  // 30000 alpha of a mark is applied as before.
  plan.ObjectPaints = ReadOnlyMap<int, ClassPaint>({{0, ClassPaint{"FFFF8080", true}}});
  // Both objects have the same kind, so a difference in their fills can only come from the plan.
  const ReadOnlyMap<int, ObjectDiffKind> marks({{0, ObjectDiffKind::Changed}, {1, ObjectDiffKind::Changed}});
  DrawingDiffPainter::PaintShapes(doc, marks, PaintColors::Default(), DrawingNamespaces::Xdr, &plan);
  const auto properties = ShapePropertiesOf(doc);
  // The plan's paint wins over the kind, which alone would give FFFF00.
  EXPECT_EQ(FillOf(properties[0]), "FF8080/30000");
  // Object 1 has no paint in the plan and falls back to the colour of its kind.
  EXPECT_EQ(FillOf(properties[1]), "FFFF00/30000");
  const auto runs = doc.Root->Descendants("r");
  // Both runs belong to the first shape; the second has no text.
  ASSERT_EQ(runs.size(), 2u);
  for (const XmlElement* run : runs)
    EXPECT_EQ(FillOf(run->FirstChild("rPr")), "FF0000");  // also the run that had no rPr
}

TEST(DrawingPainterTests, ChartUserShapesAndShapeBlobs) {
  // Shapes drawn on a chart use the cdr prefix under a c:userShapes root, so the painter must be
  // told which namespace holds the anchors.
  XmlDocument userShapes = XmlDom::Load(
      R"(<c:userShapes xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:cdr="http://schemas.openxmlformats.org/drawingml/2006/chartDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
      R"(<cdr:relSizeAnchor><cdr:from/><cdr:to/><cdr:sp><cdr:nvSpPr><cdr:cNvPr id="1" name="Note"/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></cdr:spPr><cdr:style/></cdr:sp></cdr:relSizeAnchor></c:userShapes>)");
  DrawingColorCleaner::CleanChartUserShapes(userShapes);
  const ReadOnlyMap<int, ObjectDiffKind> marks({{0, ObjectDiffKind::OnlyB}});
  DrawingDiffPainter::PaintShapes(userShapes, marks, PaintColors::Default(), DrawingNamespaces::Cdr, nullptr);
  EXPECT_TRUE(userShapes.Root->Descendants("style").empty());
  // OnlyB gives the same colour as OnlyA does for sheet shapes: both mean that the object is on
  // one side only.
  EXPECT_EQ(FillOf(userShapes.Root->FirstDescendant("spPr")), "FF8080/30000");

  XmlDocument blob =
      XmlDom::Load(DrawingXml(AnchoredXml(ShapeXml("One", kShapeGeometry, kShapeText)) +
                              AnchoredXml(R"(<xdr:pic><xdr:nvPicPr/><xdr:blipFill/><xdr:spPr/></xdr:pic>)")));
  // One kind applies to the whole blob, so there is no map of object numbers; the last argument
  // asks for red text.
  DrawingDiffPainter::PaintMetroShape(blob, ObjectDiffKind::Changed, PaintColors::Default(), true);
  const auto properties = ShapePropertiesOf(blob);
  EXPECT_EQ(FillOf(properties[0]), "FFFF00/30000");
  EXPECT_EQ(ChildNames(properties[1]), std::vector<std::string>{});  // pictures stay
  EXPECT_EQ(FillOf(blob.Root->FirstDescendant("rPr")), "FF0000");
}

TEST(DrawingPainterTests, SmartArtParts) {
  // The effectClrLst, txLinClrLst and txEffectClrLst lists are empty in the source, which checks
  // that cleaning also fills lists without a colour.
  const std::string lists =
      R"(<dgm:colorsDef xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
      R"(<dgm:styleLbl name="node0"><dgm:fillClrLst meth="repeat"><a:schemeClr val="accent1"/></dgm:fillClrLst><dgm:linClrLst><a:schemeClr val="lt1"/></dgm:linClrLst>)"
      R"(<dgm:effectClrLst/><dgm:txLinClrLst/><dgm:txFillClrLst><a:schemeClr val="lt1"/></dgm:txFillClrLst><dgm:txEffectClrLst/></dgm:styleLbl></dgm:colorsDef>)";
  XmlDocument colors = XmlDom::Load(lists);
  DrawingColorCleaner::CleanDiagramColors(colors);
  std::map<std::string, std::string> byList;
  for (const XmlElement* list : colors.Root->FirstChild("styleLbl")->ChildElements()) {
    // Stops here if a list does not hold exactly one colour, since the next line reads the first
    // child unchecked.
    ASSERT_EQ(list->ChildElements().size(), 1u);
    const XmlElement& color = *list->ChildElements()[0];
    // Joins value and alpha, so a white with alpha 0 reads FFFFFF/0 and an opaque gray just
    // 808080.
    byList[list->LocalName] =
        *color.Attr("val") + (color.FirstChild("alpha") ? "/" + *color.FirstChild("alpha")->Attr("val") : "");
  }
  // Fills and effects become fully transparent, lines gray and text black, whatever the source
  // had.
  EXPECT_EQ(byList, (std::map<std::string, std::string>{{"fillClrLst", "FFFFFF/0"},
                                                        {"linClrLst", "808080"},
                                                        {"effectClrLst", "FFFFFF/0"},
                                                        {"txLinClrLst", "808080"},
                                                        {"txFillClrLst", "000000"},
                                                        {"txEffectClrLst", "FFFFFF/0"}}));
  EXPECT_EQ(*colors.Root->FirstDescendant("fillClrLst")->Attr("meth"), "repeat");  // attributes stay

  // Paints the colours just cleaned, so the expectations below show what a mark changes in the
  // neutral look.
  DrawingDiffPainter::PaintDiagramColors(colors, ObjectDiffKind::OnlyA, PaintColors::Default());
  EXPECT_EQ(*colors.Root->FirstDescendant("fillClrLst")->ChildElements()[0]->Attr("val"), "FF8080");
  EXPECT_EQ(*colors.Root->FirstDescendant("fillClrLst")->ChildElements()[0]->FirstChild("alpha")->Attr("val"), "30000");
  EXPECT_EQ(*colors.Root->FirstDescendant("linClrLst")->ChildElements()[0]->Attr("val"), "FF8080");
  // Text stays black, so it remains readable on the marked fill.
  EXPECT_EQ(*colors.Root->FirstDescendant("txFillClrLst")->ChildElements()[0]->Attr("val"), "000000");

  // The first shape has a theme fill and a style; the second has empty properties, so its fill and
  // outline must be created.
  XmlDocument drawing = XmlDom::Load(
      R"(<dsp:drawing xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dsp:spTree>)"
      R"(<dsp:sp><dsp:spPr><a:prstGeom prst="rect"/><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></dsp:spPr><dsp:style/></dsp:sp>)"
      R"(<dsp:sp><dsp:spPr/></dsp:sp></dsp:spTree></dsp:drawing>)");
  DrawingColorCleaner::CleanDiagramDrawing(drawing);
  EXPECT_TRUE(drawing.Root->Descendants("style").empty());
  DrawingDiffPainter::PaintDiagramDrawing(drawing, ObjectDiffKind::Changed, PaintColors::Default());
  // One kind marks the whole diagram, so both shapes must show the same fill and outline.
  for (const XmlElement* properties : ShapePropertiesOf(drawing)) {
    EXPECT_EQ(FillOf(properties), "FFFF00/30000");
    EXPECT_EQ(FillOf(properties->FirstChild("ln")), "FFFF00");
  }
}

}  // namespace
}  // namespace Ruvex::Excel
