// The legend as a DrawingML shape group: ids and names, sizes in EMU, fills,
// text runs and fonts; new drawing parts, their names and relationships.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Painting/Package/DrawingMlEdit.h"
#include "Ruvex.Excel/Painting/Package/LegendDrawing.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Core::Common::Side;
using Formats::XmlElement;
using Localization::Loc;
namespace Ns = DrawingNamespaces;

// The tests compare localized strings such as "Ruvex legend" and "Legend", so each one starts in
// English. The language is process-wide state: TearDown puts the earlier one back, also after a
// test that switches to Chinese, or later tests would see other names and fonts.
class LegendDrawingTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(saved_); }

 private:
  std::string saved_;
};

// Matches children by local name, whatever their prefix. A count other than one is reported as a
// failure, but the test goes on with the first match; with no match it throws, since there is no
// element to refer to. The reference points into the parent's tree and is valid only while that
// document lives.
const XmlElement& Only(const XmlElement& parent, std::string_view local) {
  auto found = parent.Children(local);
  EXPECT_EQ(found.size(), 1u) << local;
  if (found.empty()) throw std::runtime_error(std::string(local) + " missing");
  return *found.front();
}

// A missing attribute becomes a visible marker, so a comparison fails with a readable message
// instead of dereferencing null, and a missing attribute stays distinct from an empty one.
std::string AttrOf(const XmlElement& e, std::string_view local) {
  const std::string* v = e.Attr(local);
  return v ? *v : "<none>";
}

std::unique_ptr<Formats::ZipArchive> InMemoryPackage(const std::vector<std::pair<std::string, std::string>>& entries) {
  Formats::StringSink sink;
  {
    // The writer refers to the sink, so it is finished and destroyed in its own scope before the
    // sink's bytes are taken.
    Formats::ZipWriter zip(sink);
    for (const auto& [name, bytes] : entries) zip.AddEntry(name, bytes);
    zip.Finish();
  }
  return Formats::ZipArchive::FromBytes(std::make_shared<const std::string>(sink.Take()));
}

// Appends to a drawing whose ids are 7 and the non-numeric "x". The latter must not disturb the
// search for the largest id: the group takes 7 + 1 = 8 and its shapes count on from 9.
TEST_F(LegendDrawingTests, AppendedGroupFollowsTheLargestObjectId) {
  XmlDocument drawing = XmlDom::Load(
      R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><xdr:twoCellAnchor><xdr:sp><xdr:nvSpPr><xdr:cNvPr id="7" name="Box"/></xdr:nvSpPr></xdr:sp></xdr:twoCellAnchor><xdr:twoCellAnchor><xdr:pic><xdr:nvPicPr><xdr:cNvPr id="x" name="Picture"/></xdr:nvPicPr></xdr:pic></xdr:twoCellAnchor></xdr:wsDr>)");
  const PaintLegend legend = PaintLegend::TwoWay(Side::A, false);
  LegendDrawing::AppendLegend(drawing, legend, PaintColors::Default());
  // Saving and loading again makes the checks below see the written markup with its namespaces
  // resolved, not just the tree as it was built in memory.
  const XmlDocument saved = XmlDom::Load(XmlDom::SaveToString(drawing));

  const auto anchors = saved.Root->ChildElements();
  ASSERT_EQ(anchors.size(), 3u);
  const XmlElement& anchor = *anchors.back();  // over every earlier object
  EXPECT_EQ(anchor.LocalName, "oneCellAnchor");
  EXPECT_EQ(anchor.NamespaceUri, Ns::Xdr);
  const XmlElement& from = Only(anchor, "from");
  // Text() joins the texts of the four children without separators: column 0, offset 101600, row
  // 0, offset 139700. At 12700 EMU to the point, the legend starts 8 pt from the left and 11 pt
  // from the top of the first cell.
  EXPECT_EQ(from.Text(),
            "0101600"
            "0139700");  // col, colOff, row, rowOff
  // 3810000 / 12700 = 300 pt wide, and 1689100 / 12700 = 133 pt high.
  EXPECT_EQ(AttrOf(Only(anchor, "ext"), "cx"), "3810000");
  EXPECT_EQ(AttrOf(Only(anchor, "ext"), "cy"), "1689100");
  EXPECT_EQ(AttrOf(Only(anchor, "clientData"), "fLocksWithSheet"), "0");

  const XmlElement& group = Only(anchor, "grpSp");
  const XmlElement& groupName = Only(Only(group, "nvGrpSpPr"), "cNvPr");
  EXPECT_EQ(AttrOf(groupName, "id"), "8");
  EXPECT_EQ(AttrOf(groupName, "name"), "Ruvex legend");
  const XmlElement& xfrm = Only(Only(group, "grpSpPr"), "xfrm");
  std::vector<std::string> xfrmChildren;
  for (const XmlElement* c : xfrm.ChildElements()) xfrmChildren.push_back(c->LocalName);
  // The schema defines these children as a sequence, so their order matters as well as their
  // presence.
  EXPECT_EQ(xfrmChildren, (std::vector<std::string>{"off", "ext", "chOff", "chExt"}));
  // The child extent equals the group's own height on the sheet, so the shapes inside are not
  // scaled vertically.
  EXPECT_EQ(AttrOf(Only(xfrm, "chExt"), "cy"), "1689100");

  const auto shapes = group.Children("sp");
  // One shape is expected for each box of the legend, in the order of Boxes(). The check is fatal
  // because the lines below index into the shapes.
  ASSERT_EQ(shapes.size(), legend.Boxes(PaintColors::Default()).size());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const XmlElement& name = Only(Only(*shapes[i], "nvSpPr"), "cNvPr");
    EXPECT_EQ(AttrOf(name, "id"), std::to_string(9 + i));
    EXPECT_EQ(AttrOf(name, "name"), "Ruvex legend " + std::to_string(9 + i));
  }
  // The frame: white at 80 %, a 1.5 pt black outline, no text.
  const XmlElement& frame = Only(*shapes[0], "spPr");
  // The frame's offset repeats the anchor's 101600: the shapes are placed in the sheet's
  // coordinates, not from a zero at the group's corner.
  EXPECT_EQ(AttrOf(Only(Only(frame, "xfrm"), "off"), "x"), "101600");
  // Alpha counts thousandths of a percent, so 80000 is 80 %. The line width below is in EMU: 19050
  // / 12700 = 1.5 pt.
  EXPECT_EQ(AttrOf(Only(Only(Only(frame, "solidFill"), "srgbClr"), "alpha"), "val"), "80000");
  EXPECT_EQ(AttrOf(Only(frame, "ln"), "w"), "19050");
  EXPECT_TRUE(shapes[0]->Children("txBody").empty());
  // The title: 14 pt bold, in the legend font.
  const XmlElement& run = Only(Only(Only(*shapes[2], "txBody"), "p"), "r");
  const XmlElement& runProperties = Only(run, "rPr");
  // Font sizes are in hundredths of a point: 1400 is 14 pt, and the 1050 further down is 10.5 pt.
  EXPECT_EQ(AttrOf(runProperties, "sz"), "1400");
  EXPECT_EQ(AttrOf(runProperties, "b"), "1");
  // The language tag and typeface go with the legend font, not with the language of the text: the
  // English legend is tagged ja-JP.
  EXPECT_EQ(AttrOf(runProperties, "lang"), "ja-JP");
  EXPECT_EQ(AttrOf(Only(runProperties, "ea"), "typeface"), "BIZ UDPゴシック");
  EXPECT_EQ(AttrOf(Only(runProperties, "latin"), "charset"), "128");
  EXPECT_EQ(Only(run, "t").Text(), "Legend");
  // A description: 10.5 pt, left-aligned, offset by its place in the legend.
  const XmlElement& description = *shapes[4];
  EXPECT_EQ(AttrOf(Only(Only(Only(description, "txBody"), "p"), "pPr"), "algn"), "l");
  EXPECT_EQ(AttrOf(Only(Only(Only(Only(description, "txBody"), "p"), "r"), "rPr"), "sz"), "1050");
  // The box lies 50 pt below the legend's top edge, and that edge is itself 11 pt down: 139700 +
  // 635000 = 774700 EMU.
  EXPECT_EQ(AttrOf(Only(Only(Only(description, "spPr"), "xfrm"), "off"), "y"), std::to_string(139700 + 50 * 12700));
}

// With no earlier objects, numbering starts at 1 for the group and 2 for its first shape, and that
// number also ends the shape's localized name.
TEST_F(LegendDrawingTests, NewDrawingHoldsOnlyTheLegend) {
  // Must come before the drawing is written, because names, language tag and typeface are expected
  // to follow the language in force at that moment.
  Loc::SetLanguage("zh");
  Formats::StringXmlOutput out;
  LegendDrawing::WriteLegendDrawing(out, PaintLegend::TwoWay(Side::B, true), PaintColors::Default());
  EXPECT_TRUE(out.Bytes().starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")) << out.Bytes();
  const XmlDocument doc = XmlDom::Load(out.Bytes());
  EXPECT_EQ(doc.Root->LocalName, "wsDr");
  EXPECT_EQ(doc.Root->Prefix, "xdr");
  const XmlElement& group = Only(Only(*doc.Root, "oneCellAnchor"), "grpSp");
  EXPECT_EQ(AttrOf(Only(Only(group, "nvGrpSpPr"), "cNvPr"), "id"), "1");
  const auto shapes = group.Children("sp");
  // The last two of these shapes, at indexes 9 and 10, are the unknown-cell swatch and a text box,
  // both checked below.
  ASSERT_EQ(shapes.size(), 11u);
  EXPECT_EQ(AttrOf(Only(Only(*shapes[0], "nvSpPr"), "cNvPr"), "name"), "Ruvex 图例 2");
  const XmlElement& runProperties = Only(Only(Only(Only(*shapes[1], "txBody"), "p"), "r"), "rPr");
  EXPECT_EQ(AttrOf(runProperties, "lang"), "zh-CN");
  EXPECT_EQ(AttrOf(Only(runProperties, "latin"), "typeface"), "Microsoft YaHei UI");
  // The unknown-cell swatch: black dots over white.
  const XmlElement& dotted = Only(Only(*shapes[9], "spPr"), "pattFill");
  EXPECT_EQ(AttrOf(dotted, "prst"), "pct10");
  EXPECT_EQ(AttrOf(Only(Only(dotted, "fgClr"), "srgbClr"), "val"), "000000");
  EXPECT_EQ(AttrOf(Only(Only(dotted, "bgClr"), "srgbClr"), "val"), "FFFFFF");
  // A text box without a fill or outline says so.
  EXPECT_EQ(Only(*shapes[10], "spPr").Children("noFill").size(), 1u);
  EXPECT_EQ(Only(Only(Only(*shapes[10], "spPr"), "ln"), "noFill").LocalName, "noFill");
}

TEST_F(LegendDrawingTests, AnEmptyDrawingIsRefused) {
  // A default document has no root element, so there is nothing to append the anchor to, and the
  // call has to throw rather than build a root of its own.
  XmlDocument empty;
  EXPECT_THROW(LegendDrawing::AppendLegend(empty, PaintLegend{}, PaintColors::Default()),
               Formats::InvalidDataException);
}

// Sheet1 already has a relationships part in which the plain id and the one ending in 2 are taken;
// sheet2 has none. Part names compare without regard to case: DRAWING2.xml blocks drawing2.xml, so
// the first free name is drawing3.xml.
TEST_F(LegendDrawingTests, NewPartsTakeFreeNamesAndIds) {
  const std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                           R"(<Relationship Id="rIdRuvexLegend" Type="t" Target="a.xml"/>)"
                           R"(<Relationship Id="rIdRuvexLegend2" Type="t" Target="b.xml"/></Relationships>)";
  auto package = InMemoryPackage({{"xl/drawings/drawing1.xml", "<x/>"},
                                  {"xl/drawings/DRAWING2.xml", "<x/>"},
                                  {"xl/worksheets/sheet1.xml", "<x/>"},
                                  {"xl/worksheets/_rels/sheet1.xml.rels", rels},
                                  {"xl/worksheets/sheet2.xml", "<x/>"}});
  // The same name set and plan go into every call, so that a later call can avoid the names chosen
  // earlier: sheet2 gets drawing4.xml because sheet1 took drawing3.xml.
  EntryNameSet names;
  for (const auto& e : package->Entries()) names.insert(e.Name);
  LegendPlan plan;
  const PaintLegend legend = PaintLegend::TwoWay(Side::A, false);
  LegendDrawing::AssignNewLegendDrawing(*package, names, plan, "xl/worksheets/sheet1.xml", legend);
  LegendDrawing::AssignNewLegendDrawing(*package, names, plan, "xl/worksheets/sheet2.xml", legend);
  ASSERT_EQ(plan.New.size(), 2u);
  // Ids are chosen per relationships part, names per package. Sheet1 moves on to rIdRuvexLegend3,
  // while sheet2 can use the plain id.
  EXPECT_EQ(plan.New.at("xl/worksheets/sheet1.xml"),
            (NewLegendDrawing{"xl/drawings/drawing3.xml", "rIdRuvexLegend3", "../drawings/drawing3.xml", legend}));
  EXPECT_EQ(plan.New.at("xl/worksheets/sheet2.xml"),
            (NewLegendDrawing{"xl/drawings/drawing4.xml", "rIdRuvexLegend", "../drawings/drawing4.xml", legend}));
  // Only sheet2 needs a relationships part created; sheet1's existing one is extended instead.
  EXPECT_EQ(plan.NewRels, (std::set<std::string>{"xl/worksheets/_rels/sheet2.xml.rels"}));

  // Planning a sheet again replaces its first plan.
  LegendDrawing::AssignNewLegendDrawing(*package, names, plan, "xl/worksheets/sheet2.xml", legend);
  EXPECT_EQ(plan.New.size(), 2u);
  // The name from the replaced plan stays reserved, so the number moves on from 4 to 5 and leaves
  // a gap.
  EXPECT_EQ(plan.New.at("xl/worksheets/sheet2.xml").DrawingPart, "xl/drawings/drawing5.xml");

  Formats::StringXmlOutput added;
  LegendDrawing::AddLegendRelationship(rels, added, plan.New.at("xl/worksheets/sheet1.xml"));
  const XmlDocument withLegend = XmlDom::Load(added.Bytes());
  const auto relationships = withLegend.Root->Children("Relationship");
  ASSERT_EQ(relationships.size(), 3u);
  // The added element must share the root's namespace. Created without one, it would have the
  // right local name but would not be a relationship to a reader.
  EXPECT_EQ(relationships[2]->NamespaceUri, "http://schemas.openxmlformats.org/package/2006/relationships");
  EXPECT_EQ(AttrOf(*relationships[2], "Id"), "rIdRuvexLegend3");
  EXPECT_EQ(AttrOf(*relationships[2], "Type"),
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing");
  EXPECT_EQ(AttrOf(*relationships[2], "Target"), "../drawings/drawing3.xml");

  Formats::StringXmlOutput fresh;
  // The sheet was planned twice, so the expected bytes below hold the target of the second plan,
  // drawing5.xml.
  LegendDrawing::WriteLegendRels(fresh, plan.New.at("xl/worksheets/sheet2.xml"));
  EXPECT_EQ(
      fresh.Bytes(),
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rIdRuvexLegend" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing5.xml"/>)"
      R"(</Relationships>)");
}

}  // namespace
}  // namespace Ruvex::Excel

namespace Ruvex::Excel {
namespace {

// The relationships part as a document of the whole part would write it.
std::string AddedThroughADocument(const std::string& rels, const NewLegendDrawing& drawing) {
  // The reference result for the streaming version: load everything, append one element, save. The
  // element takes the root's own namespace, so it also fits a root that uses a prefix.
  XmlDocument document = XmlDom::Load(rels);
  DrawingMlEdit::Append(*document.Root, LegendDrawing::LegendRelationship(document.Root->NamespaceUri, drawing));
  return XmlDom::SaveToString(document);
}

// Compares bytes, not trees, so the declaration, prefixes, escapes and the way empty elements are
// closed must also agree between the two ways of writing.
TEST(LegendDrawing, AStreamedLegendRelationshipIsAddedAsADocumentWouldAddIt) {
  const NewLegendDrawing drawing{"xl/drawings/drawing2.xml", "rIdRuvexLegend", "../drawings/drawing2.xml", {}};
  const std::string ns = "http://schemas.openxmlformats.org/package/2006/relationships";
  const std::string hyperlink =
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "hyperlink\" Target=\"https://example.com/?a=1&amp;b=2\" TargetMode=\"External\"/>";
  // The cases vary what a streaming edit can trip over: a declaration followed by a line break, no
  // declaration, a prefixed root, and a self-closing root that must be opened to take a child. The
  // hyperlink's &amp; must come out still escaped.
  const std::string cases[] = {
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      "\n<Relationships xmlns=\"" +
          ns + "\">" + hyperlink + "<Relationship Id=\"rId2\" Type=\"t\" Target=\"../comments1.xml\"/></Relationships>",
      "<Relationships xmlns=\"" + ns + "\">" + hyperlink + "</Relationships>",
      "<r:Relationships xmlns:r=\"" + ns + "\"><r:Relationship Id=\"rId1\" Type=\"t\" Target=\"x\"/></r:Relationships>",
      R"(<?xml version="1.0"?><Relationships xmlns=")" + ns + "\"/>",
  };
  for (const std::string& rels : cases) {
    Formats::StringXmlOutput streamed;
    Formats::MemoryByteSource source(rels);
    LegendDrawing::AddLegendRelationship(source, streamed, drawing);
    EXPECT_EQ(streamed.Bytes(), AddedThroughADocument(rels, drawing)) << rels;
  }
}

}  // namespace
}  // namespace Ruvex::Excel
