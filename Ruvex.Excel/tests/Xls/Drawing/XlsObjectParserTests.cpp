/*
 * Checks how a sheet's drawing bytes and its list of OBJ entries turn into sheet objects and chart
 * anchors. Drawings are put together with the Escher builder helpers and parsed along with pairs
 * of object type and object id, and the results are flattened to one line per object so that
 * content and order are compared at once. Entries are matched by position to the shapes that carry
 * client data, so an entry list must follow the order of its shapes.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Xls/Drawing/XlsObjectParser.h"
#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/Xls/Escher/EscherTestBuilder.h"

namespace Ruvex::Excel::Xls {
namespace {

using Core::Model::SheetObjectKind;
using namespace Escher::Testing;
namespace RecordType = Escher::RecordType;

std::string Describe(const XlsObjectParser::ParsedObject& p) {
  const auto& o = p.Object;
  return o.Address() + " " + Core::Model::ToString(o.Kind()) + "(" + o.Geometry().value_or("-") + ") '" +
         o.Name().value_or("-") + "' [" + o.Text() + "] s=" + o.Strikes().value_or("-") +
         " id=" + std::to_string(p.ShapeId);
}

std::vector<std::string> ParseAll(const std::string& escher, const std::vector<XlsSheetDrawing::ObjEntry>& order,
                                  const XlsObjectParser::TextOf& textOf = {},
                                  std::vector<XlsObjectParser::ChartAnchor>* anchors = nullptr) {
  std::vector<std::string> out;
  for (const auto& p : XlsObjectParser::Parse(escher, order, textOf, anchors)) out.push_back(Describe(p));
  return out;
}

TEST(XlsObjectParserTests, GroupMembersTakeTheGroupsAnchor) {
  // All zeros, so the cell cannot come from the member itself.
  const std::string member = Record(RecordType::ChildAnchor, std::string(16, '\0'));
  // The nested group has an anchor of its own at row 90, column 9 (J91), which must lose to the
  // outer group's: the ellipse is expected at C5, from row 4, column 2.
  const std::string inner = Box(RecordType::SpgrContainer,
                                Box(RecordType::SpContainer, Record(RecordType::Fspgr, std::string(16, '\0'), 0, 1) +
                                                                 Fsp(0, 1030) + Anchor(90, 9) + ClientData()) +
                                    Shape(3, 1031, member));
  const std::string group = Box(RecordType::SpgrContainer,
                                Box(RecordType::SpContainer, Record(RecordType::Fspgr, std::string(16, '\0'), 0, 1) +
                                                                 Fsp(0, 1025) + Anchor(4, 2) + ClientData()) +
                                    Shape(1, 1026, member) + Shape(1, 1027, member) + inner);
  // Five entries for the five shapes with client data, in stream order: outer group, two
  // rectangles, inner group, ellipse. A group yields no object but still uses up an entry, so
  // leaving one out would shift the members after it. The patriarch has no client data and takes
  // none.
  const auto objects = ParseAll(SheetDrawing(group), {{0, 1}, {2, 2}, {2, 3}, {0, 4}, {3, 5}});
  EXPECT_EQ(objects, (std::vector<std::string>{"C5 Shape(rect) '-' [] s=- id=1026", "C5 Shape(rect) '-' [] s=- id=1027",
                                               "C5 Shape(ellipse) '-' [] s=- id=1031"}));
}

TEST(XlsObjectParserTests, ObjectTypesKindsTextsAndNames) {
  // Shape type cannot tell the chart from the checkbox (both 201) or the comment from the text box
  // (both 202). The object type in the entry does: 5 and 11, 25 and 6.
  const std::string shapes = Shape(1, 1025, Fopt("Box") + Anchor(2, 2)) +                 // rectangle with text
                             Shape(202, 1026, Anchor(0, 0)) +                             // comment
                             Shape(201, 1027, Fopt("Chart 1") + Anchor(14, 3)) +          // chart
                             Shape(201, 1028, Anchor(1, 1)) +                             // checkbox
                             Shape(3, 1029, Anchor(40000, 255)) +                         // ellipse far down
                             Shape(24, 1030, Anchor(5, 5)) +                              // a type without preset
                             Shape(75, 1031, Fopt("Dot") + Anchor(6, 6)) +                // picture
                             Shape(202, 1032, Anchor(7, 7)) +                             // text box with struck text
                             Box(RecordType::SpContainer, Fsp(1, 1033) + Anchor(9, 9)) +  // no client data
                             Shape(20, 1034, Anchor(8, 8));                               // past the OBJ records
  // The eight entries go to the first eight shapes. Shape 1033 has no client data and yields
  // nothing; 1034 has client data but no entry left, and is still reported by its shape type
  // alone.
  const std::vector<XlsSheetDrawing::ObjEntry> order = {{2, 1}, {25, 2}, {5, 3}, {11, 4},
                                                        {3, 5}, {30, 6}, {8, 7}, {6, 8}};
  const XlsObjectParser::TextOf texts = [](int id) -> std::optional<XlsObjectParser::ObjectText> {
    if (id == 1) return XlsObjectParser::ObjectText{"Hello\n", std::nullopt};
    if (id == 2) return XlsObjectParser::ObjectText{"a comment", std::nullopt};
    // Positions count from 0 and the end is excluded: "2-4" covers b at 2 and the line feed at 3,
    // and losing one character in front makes it "1-3".
    if (id == 8) return XlsObjectParser::ObjectText{"\nab\ncd\n", std::string("2-4")};
    return std::nullopt;
  };
  std::vector<XlsObjectParser::ChartAnchor> anchors;
  EXPECT_EQ(
      ParseAll(SheetDrawing(shapes), order, texts, &anchors),
      (std::vector<std::string>{"C3 Shape(rect) 'Box' [Hello] s=- id=1025", "IV40001 Shape(ellipse) '-' [] s=- id=1029",
                                "F6 Shape(spt24) '-' [] s=- id=1030", "G7 Picture(picture) 'Dot' [] s=- id=1031",
                                // The struck "b" and line feed move with the line feed trimmed in front.
                                "H8 Shape(rect) '-' [ab\ncd] s=1-3 id=1032", "I9 Connector(line) '-' [] s=- id=1034"}));
  EXPECT_EQ(anchors, (std::vector<XlsObjectParser::ChartAnchor>{{14, 3, "Chart 1"}}));
  // The anchors-only call must find the same chart without a text lookup.
  EXPECT_EQ(XlsObjectParser::ParseChartAnchors(SheetDrawing(shapes), order), anchors);
}

TEST(XlsObjectParserTests, ClassifiesShapeTypes) {
  // Picks the edges: 40 is a connector and 41 is not. A type without a preset name, even -1,
  // becomes "spt" plus its number.
  const struct {
    int Type;
    SheetObjectKind Kind;
    const char* Geometry;
  } cases[] = {
      {0, SheetObjectKind::Shape, "custom"},
      {1, SheetObjectKind::Shape, "rect"},
      {3, SheetObjectKind::Shape, "ellipse"},
      {17, SheetObjectKind::Shape, "spt17"},
      {20, SheetObjectKind::Connector, "line"},
      {32, SheetObjectKind::Connector, "straightConnector1"},
      {40, SheetObjectKind::Connector, "curvedConnector5"},
      {41, SheetObjectKind::Shape, "spt41"},
      {75, SheetObjectKind::Picture, "picture"},
      {100, SheetObjectKind::Shape, "spt100"},
      {106, SheetObjectKind::Shape, "cloudCallout"},
      {188, SheetObjectKind::Shape, "doubleWave"},
      {202, SheetObjectKind::Shape, "rect"},
      {203, SheetObjectKind::Shape, "spt203"},
      {-1, SheetObjectKind::Shape, "spt-1"},
  };
  for (const auto& c : cases) {
    const auto [kind, geometry] = XlsObjectParser::Classify(c.Type);
    EXPECT_EQ(kind, c.Kind) << c.Type;
    EXPECT_EQ(geometry, c.Geometry) << c.Type;
  }
}

// Finish must come before the bytes are taken: a ZIP archive ends with the directory of its
// entries.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  Formats::StringSink sink;
  Formats::ZipWriter zip(sink);
  for (const auto& [name, data] : entries) zip.AddEntry(name, data);
  zip.Finish();
  return sink.Bytes();
}

TEST(XlsObjectParserTests, OfficeShapeBlobsDecideSmartArtAndGeometry) {
  const std::string smartArt = Zip({{"drawing/diagrams/data1.xml",
                                     "<dgm:dataModel xmlns:dgm='http://schemas.openxmlformats.org/drawingml/2006/"
                                     "diagram' xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'>"
                                     "<dgm:ptLst><dgm:pt><dgm:t><a:p><a:r><a:t>X</a:t></a:r></a:p></dgm:t></dgm:pt>"
                                     "<dgm:pt><dgm:t><a:p><a:r><a:t>Y</a:t></a:r></a:p></dgm:t></dgm:pt>"
                                     "</dgm:ptLst></dgm:dataModel>"}});
  const std::string cloud = Zip({{"drawing/drawings/shapexml.xml",
                                  "<xdr:sp xmlns:xdr='x' xmlns:a='a'><xdr:spPr><a:prstGeom prst='cloud'/>"
                                  "</xdr:spPr></xdr:sp>"}});
  // Shapes 1026 and 1027 carry the same cloud package: it replaces the rectangle's geometry but
  // leaves the picture a picture. The blob of 1028 starts like a ZIP but cannot be read, so the
  // geometry falls back to shape type 1.
  const std::string shapes = Shape(1, 1025, Fopt("Art", smartArt) + Anchor(1, 1)) +
                             Shape(1, 1026, Fopt("Cloud", cloud) + Anchor(2, 2)) +
                             Shape(75, 1027, Fopt("Pic", cloud) + Anchor(3, 3)) +
                             Shape(1, 1028, Fopt("Broken", "PK\x03\x04 not a zip") + Anchor(4, 4));
  Excel::Testing::ReportedTags tags;
  EXPECT_EQ(ParseAll(SheetDrawing(shapes), {{30, 1}, {30, 2}, {8, 3}, {30, 4}}),
            (std::vector<std::string>{
                "B2 SmartArt(smartArt) 'Art' [X\nY] s=- id=1025", "C3 Shape(cloud) 'Cloud' [] s=- id=1026",
                "D4 Picture(picture) 'Pic' [] s=- id=1027", "E5 Shape(rect) 'Broken' [] s=- id=1028"}));
  // One tag only: the broken blob is reported without failing the parse, and the readable ones
  // report nothing.
  EXPECT_EQ(tags.Tags(), (std::vector<std::string>{"Excel.Xls.ReadMetroBlob"}));
}

TEST(XlsObjectParserTests, DamagedDrawingsFail) {
  EXPECT_TRUE(XlsObjectParser::Parse("", {}, {}, nullptr).empty());
  // A client anchor too short to hold a cell.
  const std::string shortAnchor = Shape(1, 1025, Record(RecordType::ClientAnchor, "abc"));
  // The record's stated length, 3, matches its body, so the throw comes from reading the cell and
  // not from the record structure.
  EXPECT_THROW(XlsObjectParser::Parse(SheetDrawing(shortAnchor), {{2, 1}}, {}, nullptr), Escher::EscherFormatException);
}

}  // namespace
}  // namespace Ruvex::Excel::Xls
