/*
 * Checks what ExcelReader::ReadSheets reports about the shapes, pictures, connectors, SmartArt and
 * charts of a workbook. The input is either a saved fixture file or a package put together from
 * strings: content markup goes into Anchor, anchors go into WithDrawing, and the resulting map of
 * parts is zipped into a temporary file and read back. ExpectObject and ExpectSeries compare the
 * results field by field. The last test damages one part at a time and checks that cells stay
 * readable and that objects and charts are marked unreadable separately.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

using Core::Model::ChartSeries;
using Core::Model::SheetChart;
using Core::Model::SheetKind;
using Core::Model::SheetObject;
using Core::Model::SheetObjectKind;
using Testing::At;
using Testing::Fixture;
using Testing::MinimalPackage;
using Testing::ReportedTags;
using Testing::TempFolder;
using Testing::ZipBytes;
using Opt = std::optional<std::string>;
using TextList = std::vector<std::string>;

// Namespace of the elements in a relationships part. It is a different URI from kR, which prefixes
// the Type values.
const std::string kPkgRels = "http://schemas.openxmlformats.org/package/2006/relationships";
// Ends with a slash so that a short type can be appended directly: "chart" gives the full type
// ending in /relationships/chart.
const std::string kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// WithDrawing puts these declarations on the drawing's root, so the markup builders use xdr, a, r,
// c and mc without declaring them. Markup with another prefix, such as dgm or cx, has to declare
// it itself, or the whole drawing stops being well-formed.
const std::string kXdr =
    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// Each item is an id, a type and a target. A type without a colon is short and gets kR in front;
// one with a colon is taken as a full URI, as the chartEx relationship needs. Values go in
// unescaped, so they must already be valid inside an XML attribute.
std::string Rels(const std::vector<std::array<std::string, 3>>& items) {
  std::string s = "<Relationships xmlns=\"" + kPkgRels + "\">";
  for (const auto& [id, type, target] : items)
    s += "<Relationship Id=\"" + id + "\" Type=\"" + (type.find(':') == std::string::npos ? kR + type : type) +
         "\" Target=\"" + target + "\"/>";
  return s + "</Relationships>";
}

// Row and column are zero-based and the row comes first, although the markup writes the column
// first: row 5, column 1 is cell B6. They are strings so that a test can pass a value that is no
// integer. The lower right corner is fixed at column 9, row 9, whatever the start is.
std::string Anchor(const std::string& row, const std::string& col, const std::string& content) {
  return "<xdr:twoCellAnchor><xdr:from><xdr:col>" + col + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + row +
         "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>9</xdr:col>"
         "<xdr:colOff>0</xdr:colOff><xdr:row>9</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" +
         content + "<xdr:clientData/></xdr:twoCellAnchor>";
}

// The form for valid positions; Anchor(2, 2, ...) stands at C3.
std::string Anchor(int row, int col, const std::string& content) {
  return Anchor(std::to_string(row), std::to_string(col), content);
}

// Geometry, body and ext are inserted as they are, and an empty string leaves that element out.
// Shape("Bare", "", "", "") therefore has no size, geometry or text. The default extent of 100 by
// 200 is what the Width and Height checks read back.
std::string Shape(const std::string& name, const std::string& geometry, const std::string& body,
                  const std::string& ext = "<a:ext cx=\"100\" cy=\"200\"/>") {
  return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"1\" name=\"" + name +
         "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm>"
         "<a:off x=\"0\" y=\"0\"/>" +
         ext + "</a:xfrm>" + geometry + "</xdr:spPr>" + body + "</xdr:sp>";
}

// The markup says prst="rect", yet the tests expect the geometry "picture", so the reader must not
// pass on the preset of a picture.
std::string Picture(const std::string& name) {
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"" + name +
         "\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
         "<xdr:spPr><a:xfrm><a:ext cx=\"5\" cy=\"6\"/></a:xfrm><a:prstGeom prst=\"rect\"/></xdr:spPr></xdr:pic>";
}

// The uri tells the reader what the frame holds, and inner carries the reference to it. The size
// stands in xdr:xfrm here, not in a:xfrm as for a shape; the SmartArt test reads the 300 back as
// the width.
std::string Frame(const std::string& name, const std::string& uri, const std::string& inner) {
  return "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"3\" name=\"" + name +
         "\"/><xdr:cNvGraphicFramePr/>"
         "</xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"300\" cy=\"400\"/></xdr:xfrm><a:graphic>"
         "<a:graphicData uri=\"" +
         uri + "\">" + inner + "</a:graphicData></a:graphic></xdr:graphicFrame>";
}

// relId has to be an id in the drawing's relationships for the chart to be found. An unknown id
// makes the sheet's charts unreadable but leaves its objects readable.
std::string ChartFrame(const std::string& name, const std::string& relId) {
  return Frame(name, "http://schemas.openxmlformats.org/drawingml/2006/chart", "<c:chart r:id=\"" + relId + "\"/>");
}

// The text body is in the xdr namespace, so this suits shapes in a sheet's drawing only. A chart's
// user shapes need cdr:txBody and write their own.
std::string Paragraphs(const std::string& paragraphs) {
  return "<xdr:txBody><a:bodyPr/>" + paragraphs + "</xdr:txBody>";
}

// A one-sheet package whose sheet has a drawing with the given anchors, and
// further parts.
std::map<std::string, std::string> WithDrawing(const std::string& anchors,
                                               std::map<std::string, std::string> extra = {},
                                               const std::string& drawingRels = "") {
  // extra is taken by value, so the caller's map stays unchanged. An entry of the caller's under
  // either of these two paths is overwritten. The target is relative to xl/worksheets, hence the
  // step up.
  extra["xl/worksheets/_rels/sheet1.xml.rels"] = Rels({{"rIdD", "drawing", "../drawings/drawing1.xml"}});
  extra["xl/drawings/drawing1.xml"] = "<xdr:wsDr " + kXdr + ">" + anchors + "</xdr:wsDr>";
  // An empty string means that the relationships part is absent altogether, not that it is an
  // empty part. The case "chart relationship missing" depends on this.
  if (!drawingRels.empty()) extra["xl/drawings/_rels/drawing1.xml.rels"] = drawingRels;
  // A1 holds "cell" so that a test can prove the cells were read even when the drawing is damaged.
  // The r:id must match the rIdD written above.
  return MinimalPackage(
      {{"Sheet1",
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>cell</t></is></c></row></sheetData>"
        "<drawing r:id=\"rIdD\"/>"}},
      extra);
}

class ObjectsAndChartsTests : public ::testing::Test {
 protected:
  // Reads all the sheets of the file. ReadSheets needs a diagnostics object in any case, so a
  // local one is filled and copied out only when the caller asks for it. The 1904 date flag is
  // dropped, as no test here looks at dates.
  std::vector<ExcelReader::SheetPtr> Read(const std::string& path, BookReadDiagnostics* diagnostics = nullptr) {
    BookReadDiagnostics d = BookReadDiagnostics::Empty();
    bool uses1904 = false;
    auto sheets = ExcelReader::ReadSheets(path, true, std::nullopt, d, uses1904);
    if (diagnostics) *diagnostics = d;
    return sheets;
  }
  // Writes the parts as a package and returns its first sheet only. The .at(0) throws when no
  // sheet was read, which fails the test instead of indexing an empty vector.
  ExcelReader::SheetPtr ReadParts(const std::map<std::string, std::string>& parts) {
    return Read(dir_.File("book" + std::to_string(++n_) + ".xlsx", ZipBytes(parts))).at(0);
  }

  TempFolder dir_;
  // Raised before each package is written, so the first file in a test is number 1 and no two
  // share a name. GoogleTest makes a new fixture object for each test, so the count starts again
  // at 0.
  int n_ = 0;
};

// Uses EXPECT throughout, so one wrong field does not hide the others, and prints the object to
// show which one failed. Strikes are ranges of text offsets with the end excluded. Leaving the
// argument out asserts that nothing is struck through; it does not skip the check.
void ExpectObject(const SheetObject& o, SheetObjectKind kind, const std::string& address, const std::string& text,
                  Opt geometry, Opt name, Opt strikes = std::nullopt) {
  EXPECT_EQ(o.Kind(), kind) << o.ToString();
  EXPECT_EQ(o.Address(), address) << o.ToString();
  EXPECT_EQ(o.Text(), text) << o.ToString();
  EXPECT_EQ(o.Geometry(), geometry) << o.ToString();
  EXPECT_EQ(o.Name(), name) << o.ToString();
  EXPECT_EQ(o.Strikes(), strikes) << o.ToString();
}

// std::nullopt asserts that the field is absent. Labels, Number and LabelRange are not compared
// here, so a test that cares about them checks them itself.
void ExpectSeries(const ChartSeries& s, Opt name, Opt values, Opt categories) {
  EXPECT_EQ(s.Name, name);
  EXPECT_EQ(s.Values, values);
  EXPECT_EQ(s.Categories, categories);
}

TEST_F(ObjectsAndChartsTests, ReadsShapesConnectorsGroupsPicturesAndAChartSavedByLibreOffice) {
  // The fixture covers markup as an application really writes it, where the other tests use only
  // hand-made parts.
  const auto sheet = Read(Fixture("drawing_libreoffice.xlsx")).at(0);
  ASSERT_NE(At(*sheet, "A1"), nullptr);
  EXPECT_EQ(At(*sheet, "A1")->Content(), "keep");
  // Objects() is null when the objects are unreadable, so this has to stop the test before the
  // pointer is dereferenced.
  ASSERT_FALSE(sheet->ObjectsUnreadable());
  const auto& objects = *sheet->Objects();
  // An ASSERT, because the lines below index the vector without a bounds check.
  ASSERT_EQ(objects.size(), 6u);
  // The line break counts as one character, so "struck" starts at offset 6. The range 6-13
  // excludes its end and covers "struck " with the space after it, but not "text".
  ExpectObject(objects[0], SheetObjectKind::Shape, "C3", "Hello\nstruck text", "rect", "Box", "6-13");
  EXPECT_EQ(objects[0].Width(), 1080000);
  EXPECT_EQ(objects[0].Height(), 540000);
  ExpectObject(objects[1], SheetObjectKind::Shape, "G3", "", "ellipse", "Round");
  ExpectObject(objects[2], SheetObjectKind::Connector, "D4", "", "bentConnector3", "Link");
  // The group's members, both under the group's anchor.
  ExpectObject(objects[3], SheetObjectKind::Shape, "C8", "one", "rect", "");
  // The expected name is an empty string that is present, which is not equal to std::nullopt.
  ExpectObject(objects[4], SheetObjectKind::Shape, "C8", "two", "rect", "");
  ExpectObject(objects[5], SheetObjectKind::Picture, "J3", "", "picture", "Dot");

  // The same guard as for the objects: Charts() is null when the charts are unreadable.
  ASSERT_FALSE(sheet->ChartsUnreadable());
  ASSERT_EQ(sheet->Charts()->size(), 1u);
  const SheetChart& chart = sheet->Charts()->at(0);
  EXPECT_EQ(chart.Address(), "D15");
  // Here the name is absent, unlike the empty names of the group's members above.
  EXPECT_EQ(chart.Name(), std::nullopt);
  EXPECT_EQ(chart.Title(), "Visits by month");
  EXPECT_EQ(chart.AxisTitles(), (TextList{"Month", "Visits"}));
  ASSERT_EQ(chart.Series().size(), 1u);
  // A reference is reported as a formula with a leading "=", whether it names the series or gives
  // its values or categories.
  ExpectSeries(chart.Series()[0], "=Shapes!$B$11", "=Shapes!$B$12:$B$14", "=Shapes!$A$12:$A$14");
  // A label of its own text: a run and a value field.
  ASSERT_EQ(chart.Series()[0].Labels.size(), 1u);
  // Points count from 0, so this label belongs to the second value, the one in B13.
  EXPECT_EQ(chart.Series()[0].Labels[0].Point, 1);
  EXPECT_EQ(chart.Series()[0].Labels[0].Content, "Peak [VALUE]");
}

TEST_F(ObjectsAndChartsTests, ReadsChartsAndAChartSheetSavedByOpenpyxl) {
  const auto sheets = Read(Fixture("charts_openpyxl.xlsx"));
  ASSERT_EQ(sheets.size(), 2u);
  const auto& charts = *sheets[0]->Charts();
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(charts[0].Address(), "E2");
  EXPECT_EQ(charts[0].Name(), "Chart 1");
  EXPECT_EQ(charts[0].Title(), "Sales and cost");
  EXPECT_EQ(charts[0].AxisTitles(), (TextList{"Month", "Amount"}));
  ASSERT_EQ(charts[0].Series().size(), 2u);
  // The reference text is kept as saved apart from the "=" in front: the quotes around Data stay,
  // and B1 is not turned into $B$1.
  ExpectSeries(charts[0].Series()[0], "='Data'!B1", "='Data'!$B$2:$B$5", "='Data'!$A$2:$A$5");
  ExpectSeries(charts[0].Series()[1], "='Data'!C1", "='Data'!$C$2:$C$5", "='Data'!$A$2:$A$5");
  // The number is the zero-based index of the series, so the second one has 1.
  EXPECT_EQ(charts[0].Series()[1].Number, 1);
  // Scatter series: x values are the categories, y values the values.
  EXPECT_EQ(charts[1].Address(), "E20");
  EXPECT_TRUE(charts[1].AxisTitles().empty());
  // The name has no "=" in front because it is literal text, not a reference.
  ExpectSeries(charts[1].Series().at(0), "Literal name", "='Data'!$C$2:$C$5", "='Data'!$B$2:$B$5");

  EXPECT_EQ(sheets[1]->Name(), "Pie");
  EXPECT_EQ(sheets[1]->Kind(), SheetKind::ChartSheet);
  EXPECT_TRUE(sheets[1]->Cells().empty());
  // An empty list means that the sheet has no objects. It must not be null, which would mean that
  // they could not be read.
  EXPECT_TRUE(sheets[1]->Objects()->empty());
  ASSERT_EQ(sheets[1]->Charts()->size(), 1u);
  // A chart sheet has no cells to anchor to, and its chart is reported at A1.
  EXPECT_EQ(sheets[1]->Charts()->at(0).Address(), "A1");
  EXPECT_EQ(sheets[1]->Charts()->at(0).Title(), "Share");
}

TEST_F(ObjectsAndChartsTests, WalksDrawingObjectsInDocumentOrder) {
  // The runs join to "abcd". Only "bc" is struck, since noStrike switches it off again for "d",
  // which gives the range 1-3.
  const std::string strikeRuns =
      "<a:p><a:r><a:t>a</a:t></a:r><a:r><a:rPr strike=\"sngStrike\"/><a:t>bc</a:t></a:r>"
      "<a:r><a:rPr strike=\"noStrike\"/><a:t>d</a:t></a:r></a:p>";
  // Eight anchors give six objects. The group yields two pictures, while the chart frame, the
  // table frame and the AlternateContent with an a14 choice and no fallback yield none. The first
  // shape's paragraphs are empty, A, empty, B with a break, and two more empty ones: blank lines
  // at the start and end are dropped and the inner one is kept, so the text is "A\n\nB".
  const std::string anchors =
      Anchor(0, 0,
             Shape("S1", "<a:prstGeom prst=\"roundRect\"/>",
                   Paragraphs("<a:p/><a:p><a:r><a:t>A</a:t></a:r></a:p><a:p/><a:p><a:r><a:t>B</a:t></a:r>"
                              "<a:br/></a:p><a:p/><a:p/>"))) +
      Anchor(1, 1,
             "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"9\" name=\"G\"/></xdr:nvGrpSpPr>" + Picture("P1") +
                 "<xdr:grpSp>" + Picture("P2") + "</xdr:grpSp></xdr:grpSp>") +
      Anchor(2, 2,
             "<xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id=\"4\" name=\"C\"/></xdr:nvCxnSpPr><xdr:spPr>"
             "<a:prstGeom prst=\"straightConnector1\"/></xdr:spPr></xdr:cxnSp>") +
      Anchor(3, 3, ChartFrame("Chart", "rIdMissing")) +
      Anchor(3, 4, Frame("Table", "http://schemas.openxmlformats.org/drawingml/2006/table", "<a:tbl/>")) +
      Anchor(3, 5,
             "<mc:AlternateContent><mc:Choice Requires=\"a14\">" + Shape("Hidden", "", "") +
                 "</mc:Choice></mc:AlternateContent>") +
      "<xdr:oneCellAnchor><xdr:from><xdr:col>2</xdr:col><xdr:row>4</xdr:row></xdr:from><xdr:ext cx=\"1\" cy=\"1\"/>" +
      Shape("Custom", "<a:custGeom/>", Paragraphs(strikeRuns)) +
      "</xdr:oneCellAnchor>"
      "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"1\" cy=\"1\"/>" +
      Shape("Bare", "", "", "") + "</xdr:absoluteAnchor>";
  const auto sheet = ReadParts(WithDrawing(anchors));
  // rIdMissing has no relationship, so the chart cannot be resolved, but that must not make the
  // objects unreadable.
  ASSERT_FALSE(sheet->ObjectsUnreadable());
  const auto& o = *sheet->Objects();
  ASSERT_EQ(o.size(), 6u);
  ExpectObject(o[0], SheetObjectKind::Shape, "A1", "A\n\nB", "roundRect", "S1");
  EXPECT_EQ(o[0].Width(), 100);
  EXPECT_EQ(o[0].Height(), 200);
  ExpectObject(o[1], SheetObjectKind::Picture, "B2", "", "picture", "P1");
  // P2 sits in a group inside the group and still takes the address of the outermost anchor, B2.
  ExpectObject(o[2], SheetObjectKind::Picture, "B2", "", "picture", "P2");
  ExpectObject(o[3], SheetObjectKind::Connector, "C3", "", "straightConnector1", "C");
  // The oneCellAnchor starts at column 2, row 4, which is C5. A custGeom has no preset name, so
  // the geometry reads "custom".
  ExpectObject(o[4], SheetObjectKind::Shape, "C5", "abcd", "custom", "Custom", "1-3");
  // An absoluteAnchor names no cell, so the address falls back to A1. Without any geometry element
  // the value is absent, not empty.
  ExpectObject(o[5], SheetObjectKind::Shape, "A1", "", std::nullopt, "Bare");
  // The anchor's own extent has cx 1, so a width of 0 shows that the size is taken from the
  // shape's transform, which has no extent here.
  EXPECT_EQ(o[5].Width(), 0);
}

TEST_F(ObjectsAndChartsTests, SmartArtTextComesFromItsDataPart) {
  // The data part is a document of its own and inherits nothing from the drawing's root, so it
  // declares its prefixes itself.
  const std::string dgm =
      "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  // Only points 1 and 3 add text. The doc point has an empty paragraph, the parTrans point has no
  // text at all, and the empty paragraph after Y is dropped. The result is "X\nY", with X struck
  // through as 0-1.
  const std::string data =
      "<dgm:dataModel " + dgm +
      "><dgm:ptLst>"
      "<dgm:pt modelId=\"0\" type=\"doc\"><dgm:t><a:bodyPr/><a:p><a:endParaRPr/></a:p></dgm:t></dgm:pt>"
      "<dgm:pt modelId=\"1\"><dgm:t><a:bodyPr/><a:p><a:r><a:rPr "
      "strike=\"dblStrike\"/><a:t>X</a:t></a:r></a:p></dgm:t></dgm:pt>"
      "<dgm:pt modelId=\"2\" type=\"parTrans\"/>"
      "<dgm:pt modelId=\"3\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>Y</a:t></a:r></a:p><a:p/></dgm:t></dgm:pt>"
      "</dgm:ptLst></dgm:dataModel>";
  // The frame holds ids only, and the text is reached through r:dm. The ids in r:lo, r:qs and r:cs
  // have no relationship in this package, so the reader must not depend on them.
  const std::string relIds =
      "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
      "r:dm=\"rIdData\" r:lo=\"rIdL\" r:qs=\"rIdQ\" r:cs=\"rIdC\"/>";
  const std::string uri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
  const auto sheet = ReadParts(
      WithDrawing(Anchor(1, 1, Frame("Diagram", uri, relIds)) +
                      Anchor(2, 2, Frame("Lost", uri, "<dgm:relIds xmlns:dgm=\"" + uri + "\" r:dm=\"rIdNone\"/>")),
                  {{"xl/diagrams/data1.xml", data}}, Rels({{"rIdData", "diagramData", "../diagrams/data1.xml"}})));
  const auto& o = *sheet->Objects();
  ASSERT_EQ(o.size(), 2u);
  ExpectObject(o[0], SheetObjectKind::SmartArt, "B2", "X\nY", "smartArt", "Diagram", "0-1");
  EXPECT_EQ(o[0].Width(), 300);
  // rIdNone leads nowhere, yet the diagram is still listed, with empty text. Unlike a chart that
  // cannot be resolved, this does not mark anything unreadable.
  ExpectObject(o[1], SheetObjectKind::SmartArt, "C3", "", "smartArt", "Lost");
}

// A classic chart part with the cases the reader normalises.
std::string ChartPart() {
  const std::string c =
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"";
  // The series stand out of order: index 2, no index, index 0. The first has literal points stored
  // as 1, 0, 2, a value that is no number, and an empty strRef ahead of its strLit. The second has
  // a line break in its name, a spill reference and a link into book [1]. The third has five
  // labels, of which two are usable, and two label ranges, the first of them blank.
  return "<c:chartSpace " + c +
         "><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>Line </a:t></a:r><a:r><a:t>one</a:t>"
         "</a:r></a:p><a:p><a:r><a:t>two </a:t></a:r></a:p></c:rich></c:tx></c:title><c:plotArea><c:lineChart>"
         "<c:ser><c:idx val=\"2\"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f></c:strRef></c:tx>"
         "<c:val><c:numLit><c:pt idx=\"1\"><c:v>2.50</c:v></c:pt><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
         "<c:pt idx=\"2\"><c:v>abc</c:v></c:pt></c:numLit></c:val>"
         "<c:cat><c:strRef/><c:strLit><c:pt idx=\"0\"><c:v>say \"hi\"</c:v></c:pt></c:strLit></c:cat></c:ser>"
         "<c:ser><c:tx><c:v>Sales\r\n2024 </c:v></c:tx>"
         "<c:val><c:numRef><c:f>_xlfn.ANCHORARRAY(Sheet1!$A$1)</c:f></c:numRef></c:val>"
         "<c:cat><c:strRef><c:f>[1]Sheet1!$A$1</c:f></c:strRef></c:cat></c:ser>"
         "<c:ser><c:idx val=\"0\"/><c:val><c:numRef><c:f>Sheet1!$C$2:$C$4</c:f></c:numRef></c:val>"
         "<c:dLbls><c:dLbl><c:idx val=\"3\"/><c:tx><c:rich><a:p><a:r><a:t>Total: </a:t></a:r>"
         "<a:fld type=\"VALUE\"><a:t>9</a:t></a:fld></a:p></c:rich></c:tx></c:dLbl>"
         "<c:dLbl><c:idx val=\"2\"/><c:tx><c:rich><a:p><a:fld type=\"CELLRANGE\"/></a:p></c:rich></c:tx></c:dLbl>"
         "<c:dLbl><c:idx val=\" 1\"/><c:tx><c:strRef><c:f>Sheet1!$D$2</c:f></c:strRef></c:tx></c:dLbl>"
         "<c:dLbl><c:idx val=\"x\"/><c:tx><c:rich><a:p><a:r><a:t>bad index</a:t></a:r></a:p></c:rich></c:tx></c:dLbl>"
         "<c:dLbl><c:idx val=\"4\"/></c:dLbl></c:dLbls>"
         "<c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\"><c15:datalabelsRange><c15:f> </c15:f>"
         "</c15:datalabelsRange><c15:datalabelsRange><c15:f>Sheet1!$E$2:$E$4</c15:f></c15:datalabelsRange>"
         "</c:ext></c:extLst></c:ser>"
         "</c:lineChart><c:catAx><c:title><c:tx><c:rich><a:p><a:r><a:t>X</a:t></a:r></a:p></c:rich></c:tx></c:title>"
         "</c:catAx><c:valAx/></c:plotArea></c:chart></c:chartSpace>";
}

// A chartex series has no references of its own. Its dataId points to a cx:data block, whose
// formulas are names to be looked up in the workbook. One name is written in capitals with spaces
// around it, one is not defined anywhere, and the first series also carries a cached name next to
// its formula.
std::string ChartExPart() {
  return "<cx:chartSpace xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><cx:chartData>"
         "<cx:data id=\"0\"><cx:strDim type=\"cat\"><cx:f>_xlchart.v1.0</cx:f></cx:strDim>"
         "<cx:numDim type=\"val\"><cx:f> _XLCHART.V1.2 </cx:f></cx:numDim></cx:data>"
         "<cx:data id=\"1\"><cx:numDim type=\"size\"><cx:f>Unknown.Name</cx:f></cx:numDim></cx:data>"
         "</cx:chartData><cx:chart><cx:title><cx:tx><cx:txData><cx:v>Water_x0020_fall</cx:v></cx:txData></cx:tx>"
         "</cx:title><cx:plotArea><cx:plotAreaRegion>"
         "<cx:series layoutId=\"waterfall\"><cx:tx><cx:txData><cx:f>_xlchart.v1.1</cx:f><cx:v>cached</cx:v></cx:txData>"
         "</cx:tx><cx:dataId val=\"0\"/></cx:series>"
         "<cx:series layoutId=\"treemap\"><cx:dataId val=\"1\"/></cx:series>"
         "</cx:plotAreaRegion><cx:axis id=\"0\"><cx:title><cx:tx><cx:rich><a:p><a:r><a:t>Steps</a:t></a:r></a:p>"
         "</cx:rich></cx:tx></cx:title></cx:axis><cx:axis id=\"1\"/></cx:plotArea></cx:chart></cx:chartSpace>";
}

TEST_F(ObjectsAndChartsTests, ClassicAndChartexChartsReadInTheirNormalForm) {
  // Serves both as the uri of the frame's graphicData and as the namespace of the cx elements.
  const std::string chartex = "http://schemas.microsoft.com/office/drawing/2014/chartex";
  // The choice that requires cx1 has to be taken for the waterfall to appear at all. The classic
  // chart sits in a group and takes the group's anchor: row 7, column 2 is C8.
  const std::string anchors =
      Anchor(5, 1,
             "<mc:AlternateContent><mc:Choice Requires=\"cx1\">" +
                 Frame("Waterfall", chartex, "<cx:chart xmlns:cx=\"" + chartex + "\" r:id=\"rIdX\"/>") +
                 "</mc:Choice><mc:Fallback>" + Shape("Fallback", "", "") + "</mc:Fallback></mc:AlternateContent>") +
      Anchor(7, 2, "<xdr:grpSp>" + ChartFrame("Grouped", "rIdC") + "</xdr:grpSp>");
  // Besides the two charts, this adds the shapes drawn inside chart1, reached through that chart's
  // own relationships, and an external link whose relationship gives the path of the other
  // workbook.
  std::map<std::string, std::string> parts = {
      {"xl/charts/chart1.xml", ChartPart()},
      {"xl/charts/chartEx1.xml", ChartExPart()},
      {"xl/charts/_rels/chart1.xml.rels", Rels({{"rIdU", "chartUserShapes", "../drawings/drawing2.xml"}})},
      {"xl/drawings/drawing2.xml",
       "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
       "xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><cdr:relSizeAnchor><cdr:from><cdr:x>0.1</"
       "cdr:x>"
       "<cdr:y>0.1</cdr:y></cdr:from><cdr:sp><cdr:nvSpPr><cdr:cNvPr id=\"1\" name=\"Note\"/></cdr:nvSpPr><cdr:spPr>"
       "<a:prstGeom "
       "prst=\"wedgeRectCallout\"/></cdr:spPr><cdr:txBody><a:p><a:r><a:t>peak</a:t></a:r></a:p></cdr:txBody>"
       "</cdr:sp></cdr:relSizeAnchor></c:userShapes>"},
      {"xl/externalLinks/externalLink1.xml",
       "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
           std::string(Testing::kRel) + "\"><externalBook r:id=\"rId1\"/></externalLink>"},
      {"xl/externalLinks/_rels/externalLink1.xml.rels",
       Rels({{"rId1", "externalLinkPath", "file:///C:/dir/Book.xlsx"}})},
  };
  auto package = WithDrawing(
      anchors, parts,
      Rels({{"rIdC", "chart", "../charts/chart1.xml"},
            {"rIdX", "http://schemas.microsoft.com/office/2014/relationships/chartEx", "../charts/chartEx1.xml"}}));
  // Defined names that chartex data refers to, and the external book.
  std::string& workbook = package["xl/workbook.xml"];
  // 11 is the length of "</workbook>", which the new text ends with again. If the tag were absent,
  // find would return npos and replace would throw. The external reference is the first in its
  // list, so it is the one that [1] in a formula means.
  workbook.replace(workbook.find("</workbook>"), 11,
                   "<externalReferences><externalReference r:id=\"rIdE\"/></externalReferences><definedNames>"
                   "<definedName name=\"_xlchart.v1.0\">Sheet1!$A$2:$A$5</definedName>"
                   "<definedName name=\"_xlchart.v1.1\">Sheet1!$B$1</definedName>"
                   "<definedName name=\"_xlchart.v1.2\">Sheet1!$B$2:$B$5</definedName></definedNames></workbook>");
  std::string& rels = package["xl/_rels/workbook.xml.rels"];
  // 16 is the length of "</Relationships>". The id rIdE has to match the externalReference added
  // to the workbook above.
  rels.replace(rels.find("</Relationships>"), 16,
               "<Relationship Id=\"rIdE\" Type=\"" + kR +
                   "externalLink\" Target=\"externalLinks/externalLink1.xml\"/>"
                   "</Relationships>");

  const auto sheet = ReadParts(package);
  ASSERT_FALSE(sheet->ChartsUnreadable());
  const auto& charts = *sheet->Charts();
  ASSERT_EQ(charts.size(), 2u);

  const SheetChart& ex = charts[0];
  EXPECT_EQ(ex.Address(), "B6");
  EXPECT_EQ(ex.Name(), "Waterfall");
  // _x0020_ in the stored title is an escaped space.
  EXPECT_EQ(ex.Title(), "Water fall");
  // The second axis has no title and adds no empty entry.
  EXPECT_EQ(ex.AxisTitles(), (TextList{"Steps"}));
  ASSERT_EQ(ex.Series().size(), 2u);
  // The name comes from _xlchart.v1.1 and not from the cached text beside it. " _XLCHART.V1.2 "
  // still finds its defined name, so spaces and case do not matter in the lookup.
  ExpectSeries(ex.Series()[0], "=Sheet1!$B$1", "=Sheet1!$B$2:$B$5", "=Sheet1!$A$2:$A$5");
  // A name that the workbook does not define is kept as it is behind the "=". The data has type
  // "size", not "val", and still counts as the values.
  ExpectSeries(ex.Series()[1], std::nullopt, "=Unknown.Name", std::nullopt);
  EXPECT_EQ(ex.Series()[1].Number, std::nullopt);

  const SheetChart& c = charts[1];
  EXPECT_EQ(c.Address(), "C8");
  // Runs are joined without a separator and paragraphs with a line break; the space after "two" is
  // trimmed.
  EXPECT_EQ(c.Title(), "Line one\ntwo");
  EXPECT_EQ(c.AxisTitles(), (TextList{"X"}));
  ASSERT_EQ(c.Series().size(), 3u);
  // In index order: 0, 2, then the series without an index.
  const ChartSeries& first = c.Series()[0];
  EXPECT_EQ(first.Number, 0);
  ExpectSeries(first, std::nullopt, "=Sheet1!$C$2:$C$4", std::nullopt);
  // Labels are sorted by point, so " 1" comes before 3. Three are left out: the one with only a
  // CELLRANGE field, the one whose index is "x", and the one without text.
  ASSERT_EQ(first.Labels.size(), 2u);
  EXPECT_EQ(first.Labels[0].Point, 1);
  EXPECT_EQ(first.Labels[0].Content, "=Sheet1!$D$2");
  EXPECT_EQ(first.Labels[1].Point, 3);
  // A field is shown by its type in brackets; its cached text, 9, is not used.
  EXPECT_EQ(first.Labels[1].Content, "Total: [VALUE]");
  // The first datalabelsRange holds only a space and is passed over for the next one.
  EXPECT_EQ(first.LabelRange, "=Sheet1!$E$2:$E$4");
  // Literal points are put in index order and written as an array constant: 2.50 becomes 2.5, text
  // is quoted, and quotes inside it are doubled. The empty strRef does not keep the strLit after
  // it from being used.
  ExpectSeries(c.Series()[1], "=Sheet1!$B$1", "{1,2.5,\"abc\"}", "{\"say \"\"hi\"\"\"}");
  // The CR LF becomes a single line feed and the trailing space goes. ANCHORARRAY is written as
  // the # operator, and [1] is replaced by the path and file name of the external book.
  ExpectSeries(c.Series()[2], "Sales\n2024", "=Sheet1!$A$1#", "='C:\\dir\\[Book.xlsx]Sheet1'!$A$1");
  EXPECT_EQ(c.Series()[2].Number, std::nullopt);

  ASSERT_EQ(c.Shapes().size(), 1u);
  // User shapes are placed by fractions of the chart area, not by cells, so the address is A1.
  ExpectObject(c.Shapes()[0], SheetObjectKind::Shape, "A1", "peak", "wedgeRectCallout", "Note");
  EXPECT_TRUE(ex.Shapes().empty());
}

TEST_F(ObjectsAndChartsTests, DamagedDrawingOrChartLeavesCellsReadAndMarksOnlyThatPart) {
  const std::string frame = Anchor(1, 1, ChartFrame("Chart", "rIdC"));
  const std::string chartRels = Rels({{"rIdC", "chart", "../charts/chart1.xml"}});
  // Each case names the flags and the reported tags it must lead to, with the tags in order. A
  // drawing that does not parse spoils both results, since both come from it. A bad anchor or
  // extent spoils the objects only, and a chart that is missing or malformed spoils the charts
  // only.
  const struct {
    const char* what;
    std::map<std::string, std::string> parts;
    bool objectsUnreadable, chartsUnreadable;
    TextList tags;
  } cases[] = {
      {"drawing that is not XML",
       WithDrawing(frame + "<xdr:sp", {}, chartRels),
       true,
       true,
       {"Excel.ReadObjects", "Excel.ReadCharts"}},
      {"anchor row that is no integer",
       WithDrawing(Anchor("x", "1", Shape("S", "", ""))),
       true,
       false,
       {"Excel.ReadObjects"}},
      {"negative anchor column",
       WithDrawing(Anchor("1", "-1", Shape("S", "", ""))),
       true,
       false,
       {"Excel.ReadObjects"}},
      {"extent that is no integer",
       WithDrawing(Anchor(1, 1, Shape("S", "", "", "<a:ext cx=\"wide\" cy=\"1\"/>"))),
       true,
       false,
       {"Excel.ReadObjects"}},
      {"chart part missing", WithDrawing(frame, {}, chartRels), false, true, {"Excel.ReadCharts"}},
      {"chart relationship missing",
       WithDrawing(frame, {{"xl/charts/chart1.xml", ChartPart()}}),
       false,
       true,
       {"Excel.ReadCharts"}},
      {"chart part that is not XML",
       WithDrawing(frame, {{"xl/charts/chart1.xml", "<c:chartSpace"}}, chartRels),
       false,
       true,
       {"Excel.ReadCharts"}},
      {"chart part without c:chart",
       WithDrawing(frame,
                   {{"xl/charts/chart1.xml",
                     "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>"}},
                   chartRels),
       false,
       true,
       {"Excel.ReadCharts"}},
  };
  for (const auto& c : cases) {
    // Created for each case before the read, so that the tags compared below belong to this case
    // alone.
    ReportedTags reported;
    BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
    const auto sheet = Read(dir_.File("d" + std::to_string(++n_) + ".xlsx", ZipBytes(c.parts)), &diagnostics).at(0);
    // Guards the dereference on the next line. A failure here ends the whole test, so later cases
    // do not run.
    ASSERT_NE(At(*sheet, "A1"), nullptr) << c.what;
    EXPECT_EQ(At(*sheet, "A1")->Content(), "cell") << c.what;
    EXPECT_EQ(sheet->ObjectsUnreadable(), c.objectsUnreadable) << c.what;
    // The null pointer and the flag must agree, because callers may test either before using the
    // list.
    EXPECT_EQ(sheet->Objects() == nullptr, c.objectsUnreadable) << c.what;
    EXPECT_EQ(sheet->ChartsUnreadable(), c.chartsUnreadable) << c.what;
    EXPECT_EQ(sheet->Charts() == nullptr, c.chartsUnreadable) << c.what;
    EXPECT_EQ(reported.Tags(), c.tags) << c.what;
    // The package has one sheet, so a failure adds exactly one entry, however many objects the
    // drawing has.
    EXPECT_EQ(diagnostics.UnreadableObjectSheetItems()->size(), c.objectsUnreadable ? 1u : 0u) << c.what;
    EXPECT_EQ(diagnostics.UnreadableChartSheetItems()->size(), c.chartsUnreadable ? 1u : 0u) << c.what;
  }
}

}  // namespace
}  // namespace Ruvex::Excel
