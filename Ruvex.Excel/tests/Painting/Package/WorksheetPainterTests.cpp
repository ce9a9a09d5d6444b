/*
 * Feeds small worksheet XML strings through the worksheet painter and compares the complete result
 * with an exact expected string, so attribute order and element position count as much as the
 * colours. Each test fills in a paint plan by hand and passes it to a helper that wraps the
 * fragment in a root element and runs the painter with a fresh style table. The helper then swaps
 * the style indexes in the output for labels read back from that table. Expectations therefore
 * state how a cell looks and do not depend on the order in which formats are created.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Painting/Package/WorksheetPainter.h"
#include "Ruvex.Excel/tests/Painting/Package/PaintXmlTestSupport.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"

namespace Ruvex::Excel {
namespace {

using PaintTesting::Indexes;
using PaintTesting::Texts;

using PaintTesting::kMain;
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Compared byte for byte with the start of the output, so the order of the two declarations
// matters. The r prefix declared here is the one the legend's r:id uses.
const std::string kOpen = "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels + "\">";

// With the defaults no sheetViews and no legend drawing are written, so tests that pass no options
// see only what the plan does.
struct Options {
  SheetViewState View;
  PaintRevealSpec Reveal = PaintRevealSpec::None();
  std::optional<std::string> Legend;
};

// The label of a cell format made by the painter: its fill, "dots" for the
// gray pattern (with its background), and "|R" for a red font.
std::string LabelOf(XmlDocument& styles, int index) {
  XmlElement& root = *styles.Root;
  // The lists are taken in document order because a format's index, and the fillId and fontId
  // inside it, are positions in these lists.
  auto xfs = XmlDom::Children(*XmlDom::Child(root, "cellXfs", nullptr), "xf", nullptr);
  auto fills = XmlDom::Children(*XmlDom::Child(root, "fills", nullptr), "fill", nullptr);
  auto fonts = XmlDom::Children(*XmlDom::Child(root, "fonts", nullptr), "font", nullptr);
  // at() makes an index outside the table throw, which fails the test instead of giving a wrong
  // label.
  XmlElement* xf = xfs.at(static_cast<std::size_t>(index));
  XmlElement* pattern = XmlDom::Child(*fills.at(std::stoul(*xf->Attr("fillId"))), "patternFill", nullptr);
  std::string label;
  if (*pattern->Attr("patternType") == "gray125") {
    label = "dots";
    if (XmlElement* bg = XmlDom::Child(*pattern, "bgColor", nullptr)) label += "/" + *bg->Attr("rgb");
  } else {
    // Every pattern other than gray125 must have an fgColor with an rgb value, as both pointers
    // are used unchecked. Paint does not ask for format 0, so the default format needs no such
    // colour.
    label = *XmlDom::Child(*pattern, "fgColor", nullptr)->Attr("rgb");
  }
  const std::string* font = xf->Attr("fontId");
  // fontId may be absent, which means no font mark. The mark depends only on the font having a
  // color element; its value is not compared.
  if (font && XmlDom::Child(*fonts.at(std::stoul(*font)), "color", nullptr)) label += "|R";
  return label;
}

// A null plan is allowed and means that nothing is painted, while the removals still take place.
std::string Paint(const std::string& inner, const SheetPaintPlan* plan, const Options& options = {}) {
  XmlDocument styles = StylesBuilder::NewStylesDocument();
  StylesBuilder::EnsureMinimal(styles);
  // The builder adds formats to this same document while the painter runs. The labels can only be
  // read afterwards, from styles, once every index in the output exists there.
  StylesBuilder builder(styles);
  const std::string source = kOpen + inner + "</worksheet>";
  Formats::MemoryByteSource in(source);
  Formats::StringXmlOutput out;
  WorksheetPainter::PaintWorksheet(in, out, plan, builder, PaintColors::Default(), options.View, options.Reveal,
                                   options.Legend);
  std::string body = out.Bytes();
  body = body.substr(body.find("?>") + 2);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. The cut below relies on it, since it removes the root's tags by length alone.
  EXPECT_EQ(body.rfind(kOpen, 0), 0u) << body;
  body = body.substr(kOpen.size(), body.size() - kOpen.size() - std::string("</worksheet>").size());
  // Painted formats are shown by what they look like: s="[FFFFFF00]".
  std::string labelled;
  // Only a value made wholly of digits matches. The name is not anchored, so spans="1:2" stays as
  // it is just because the colon interrupts the digits.
  std::regex style("(s|style)=\"([0-9]+)\"");
  auto begin = std::sregex_iterator(body.begin(), body.end(), style);
  // End of the previous match. Text between two matches is copied from here, and position() counts
  // from the start of body for later matches too.
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const int index = std::stoi((*it)[2]);
    labelled += body.substr(last, static_cast<std::size_t>(it->position()) - last);
    // Index 0 stays a plain 0, so an unpainted format can be told from a painted one.
    labelled += (*it)[1].str() + "=\"" + (index == 0 ? std::string("0") : "[" + LabelOf(styles, index) + "]") + "\"";
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  return labelled + body.substr(last);
}

// The conditionalFormatting is dropped at top level and also deep inside a kept ext, where its
// sibling keep survives. One ext goes as a whole, chosen by its uri. The sheetPr stays because
// only its tabColor is removed.
TEST(WorksheetPainterTests, WithoutAPlanOnlyColoursAndConditionalFormatsGo) {
  const std::string in =
      "<sheetPr><tabColor rgb=\"FFFF0000\"/><outlinePr/></sheetPr><sheetData><row r=\"1\"><c r=\"A1\" s=\"0\"/></row>"
      "</sheetData><conditionalFormatting sqref=\"A1\"><cfRule type=\"expression\"/></conditionalFormatting>"
      "<extLst><ext uri=\"{78c0d931-6437-407d-a8ee-f0aad7539e65}\"><x/></ext><ext uri=\"{other}\"><deep>"
      "<conditionalFormatting/><keep/></deep></ext></extLst>";
  EXPECT_EQ(Paint(in, nullptr),
            "<sheetPr><outlinePr/></sheetPr><sheetData><row r=\"1\"><c r=\"A1\" s=\"0\"/></row>"
            "</sheetData><extLst><ext uri=\"{other}\"><deep><keep/></deep></ext></extLst>");
}

// HasDiff gives FFFFFF00 and its absence FF00FFFF, but a redundant sheet gets FFFF8080 even when
// HasDiff is set. A three-way plan without its own TabColor writes none and removes the existing
// one, leaving an empty sheetPr. A missing sheetPr is created before the first child, and a new
// colour takes the old one's place.
TEST(WorksheetPainterTests, TabColoursFollowThePlan) {
  SheetPaintPlan diff;
  diff.HasDiff = true;
  SheetPaintPlan same;
  SheetPaintPlan oneSided;
  oneSided.IsRedundantSheet = true;
  oneSided.HasDiff = true;
  SheetPaintPlan threeWay;
  threeWay.IsThreeWay = true;
  threeWay.HasDiff = true;
  // Copied before TabColor is set, so the two three-way cases differ in that field alone.
  SheetPaintPlan own = threeWay;
  own.TabColor = "FFFF6060";
  struct Case {
    const SheetPaintPlan* plan;
    std::string in;
    std::string out;
  } cases[] = {
      {&diff, "<dimension ref=\"A1\"/>", "<sheetPr><tabColor rgb=\"FFFFFF00\"/></sheetPr><dimension ref=\"A1\"/>"},
      {&same, "<sheetPr codeName=\"S\"><tabColor theme=\"3\"/><pageSetUpPr/></sheetPr>",
       "<sheetPr codeName=\"S\"><tabColor rgb=\"FF00FFFF\"/><pageSetUpPr/></sheetPr>"},
      {&oneSided, "<sheetData/>", "<sheetPr><tabColor rgb=\"FFFF8080\"/></sheetPr><sheetData/>"},
      {&threeWay, "<sheetPr><tabColor rgb=\"FF000000\"/></sheetPr>", "<sheetPr/>"},
      {&own, "<sheetData/>", "<sheetPr><tabColor rgb=\"FFFF6060\"/></sheetPr><sheetData/>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Paint(c.in, c.plan), c.out) << c.in;
}

TEST(WorksheetPainterTests, CellsRowsAndColumnsGetTheirFillsAndMissingOnesAreWritten) {
  SheetPaintPlan plan;
  plan.HasDiff = true;
  // C3 is also in the unknown list below. The two marks combine into dots over the difference
  // colour, shown as dots/FFFFFF00, while C1 is only unknown and gets plain dots.
  plan.DiffCellAddresses = Texts({"B1", "C3", "E4", "a1"});
  // Row and column indexes count from zero while the XML counts from one: 1 and 6 are rows 2 and
  // 7, and column 3 is D, written as min="4".
  plan.RedundantRows = Indexes({1, 6});
  plan.RedundantColumns = Indexes({3});
  // Index 4 is row 5. It crosses the redundant column D, whose fill wins there, so D5 must be
  // written although the input has no such cell. Row 2 needs no D2, as its own fill is already the
  // same.
  plan.MovedRows = Indexes({4});
  plan.MovedColumns = Indexes({0});
  plan.UnknownCellAddresses = Texts({"C1", "C3"});
  // Row 2 keeps its own height of 20. Painted rows 5 and 7 have none and take the default of 15
  // from sheetFormatPr. There is no cols element, so one is created between sheetFormatPr and
  // sheetData.
  const std::string in =
      "<sheetPr/><sheetFormatPr defaultRowHeight=\"15\"/><sheetData>"
      "<row r=\"1\"><c r=\"A1\"/><c r=\"C1\" s=\"0\"><v>1</v></c></row>"
      "<row r=\"2\" ht=\"20\" customHeight=\"1\"><c r=\"B2\"/></row>"
      "<row r=\"5\"><c r=\"A5\"/><c r=\"F5\"/></row>"
      "</sheetData>";
  EXPECT_EQ(
      Paint(in, &plan),
      "<sheetPr><tabColor rgb=\"FFFFFF00\"/></sheetPr><sheetFormatPr defaultRowHeight=\"15\"/>"
      "<cols><col min=\"1\" max=\"1\" width=\"9.1\" style=\"[FF99CCFF]\"/>"
      "<col min=\"4\" max=\"4\" width=\"9.1\" style=\"[FFFF8080]\"/></cols><sheetData>"
      // A1 is moved (the address "a1" is not "A1"); B1 is written between its neighbours; C1 is dotted.
      "<row r=\"1\"><c r=\"A1\" s=\"[FF99CCFF]\"/><c r=\"B1\" s=\"[FFFFFF00]\"/><c r=\"C1\" s=\"[dots]\"><v>1</v></c>"
      "</row>"
      "<row r=\"2\" ht=\"20\" customHeight=\"1\" s=\"[FFFF8080]\" customFormat=\"1\"><c r=\"B2\" "
      "s=\"[FFFF8080]\"/></row>"
      // Rows with differing cells only; a moved row shows the one-side column's fill.
      "<row r=\"3\"><c r=\"C3\" s=\"[dots/FFFFFF00]\"/></row>"
      "<row r=\"4\"><c r=\"E4\" s=\"[FFFFFF00]\"/></row>"
      "<row r=\"5\" s=\"[FF99CCFF]\" customFormat=\"1\" ht=\"15\" customHeight=\"1\"><c r=\"A5\" s=\"[FF99CCFF]\"/>"
      "<c r=\"D5\" s=\"[FFFF8080]\"/><c r=\"F5\" s=\"[FF99CCFF]\"/></row>"
      "<row r=\"7\" s=\"[FFFF8080]\" customFormat=\"1\" ht=\"15\" customHeight=\"1\"/></sheetData>");
}

TEST(WorksheetPainterTests, EmptySheetDataAndMissingReferences) {
  // HasDiff stays false although cells are listed as different, and the tab is FF00FFFF: its
  // colour comes from the flag, not from the lists.
  SheetPaintPlan plan;
  plan.RedundantRows = Indexes({0, 2});
  plan.DiffCellAddresses = Texts({"B3", "C2"});
  // The short sheetData is opened to hold the new rows in ascending order. B3 lies in a redundant
  // row yet shows the difference fill, so a cell's own mark beats its row's. Without a
  // sheetFormatPr no height is written.
  EXPECT_EQ(Paint("<sheetData/>", &plan),
            "<sheetPr><tabColor rgb=\"FF00FFFF\"/></sheetPr><sheetData>"
            "<row r=\"1\" s=\"[FFFF8080]\" customFormat=\"1\"/><row r=\"2\"><c r=\"C2\" s=\"[FFFFFF00]\"/></row>"
            "<row r=\"3\" s=\"[FFFF8080]\" customFormat=\"1\"><c r=\"B3\" s=\"[FFFFFF00]\"/></row></sheetData>");
  // A row or cell without a reference takes the next free position, so the first row becomes 1
  // with A1 and B1. The unreadable reference x is replaced by A2 in the same way.
  EXPECT_EQ(Paint("<sheetData><row><c><v>1</v></c><c t=\"s\"/></row><row spans=\"1:2\"><c r=\"x\"/></row></sheetData>",
                  &plan),
            "<sheetPr><tabColor rgb=\"FF00FFFF\"/></sheetPr><sheetData>"
            "<row r=\"1\" s=\"[FFFF8080]\" customFormat=\"1\"><c r=\"A1\" s=\"[FFFF8080]\"><v>1</v></c>"
            "<c r=\"B1\" t=\"s\" s=\"[FFFF8080]\"/></row>"
            "<row r=\"2\" spans=\"1:2\"><c r=\"A2\"/><c r=\"C2\" s=\"[FFFFFF00]\"/></row>"
            "<row r=\"3\" s=\"[FFFF8080]\" customFormat=\"1\"><c r=\"B3\" s=\"[FFFFFF00]\"/></row></sheetData>");
}

// Rows the plan leaves alone are copied as read, but only where nothing in
// them would be written otherwise: a cell of another row, a cell without its
// address and an element the rewrite drops at any depth are handled as in
// any other row.
TEST(WorksheetPainterTests, RowsLeftAloneComeOutAsReadAndTheirExceptionsAsWritten) {
  SheetPaintPlan plan;
  plan.HasDiff = true;
  // C9 stands inside rows 2 and 6 of the input and is filled there by its own address. No row 9 is
  // read, so that row is still added at the end with another C9. B6 likewise appears twice: once
  // written ahead of C9, once where it is read.
  plan.DiffCellAddresses = Texts({"C9", "B5", "D5", "B6"});
  plan.UnknownCellAddresses = Texts({"F5"});
  const std::string rows =
      "<row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"s\"><v>0</v></c>\n<c r=\"B1\"><f>A1*2</f><v>1.5</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"/><c r=\"C9\"/></row>"
      "<row r=\"3\"><c r=\"A3\"><extLst><conditionalFormatting/></extLst></c></row>"
      "<row r=\"4\"><c r=\"A4\"/><c><v>2</v></c></row>"
      "<row r=\"5\"><c r=\"A5\"/><c r=\"B5\"><v>1</v></c><c r=\"C5\" t=\"s\"><v>2</v></c>\n<c r=\"E5\"/>"
      "<c r=\"F5\"><v>a&amp;b</v></c><c r=\"G5\"/></row>"
      "<row r=\"6\"><c r=\"A6\"/><c r=\"C9\"/><c r=\"A6\"/><c r=\"B6\"/><c r=\"H6\"/></row>";
  const std::string in = "<sheetData>" + rows + "</sheetData>";
  EXPECT_EQ(Paint(in, &plan),
            "<sheetPr><tabColor rgb=\"FFFFFF00\"/></sheetPr><sheetData>"
            "<row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"s\"><v>0</v></c>\n<c r=\"B1\"><f>A1*2</f><v>1.5</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"/><c r=\"C9\" s=\"[FFFFFF00]\"/></row>"
            "<row r=\"3\"><c r=\"A3\"><extLst/></c></row>"
            "<row r=\"4\"><c r=\"A4\"/><c r=\"B4\"><v>2</v></c></row>"
            "<row r=\"5\"><c r=\"A5\"/><c r=\"B5\" s=\"[FFFFFF00]\"><v>1</v></c><c r=\"C5\" t=\"s\"><v>2</v></c>\n"
            "<c r=\"D5\" s=\"[FFFFFF00]\"/><c r=\"E5\"/><c r=\"F5\" s=\"[dots]\"><v>a&amp;b</v></c><c r=\"G5\"/></row>"
            // A cell of another row between the row's own: the row's cells still to be written come first.
            "<row r=\"6\"><c r=\"A6\"/><c r=\"B6\" s=\"[FFFFFF00]\"/><c r=\"C9\" s=\"[FFFFFF00]\"/><c r=\"A6\"/>"
            "<c r=\"B6\" s=\"[FFFFFF00]\"/><c r=\"H6\"/></row>"
            "<row r=\"9\"><c r=\"C9\" s=\"[FFFFFF00]\"/></row></sheetData>");
  // Without a plan no addresses are filled in, so the bare cell in row 4 stays bare, but the
  // nested element in row 3 is still dropped. From row 5 on the expected text is the input itself.
  EXPECT_EQ(Paint(in, nullptr),
            "<sheetData>"
            "<row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"s\"><v>0</v></c>\n<c r=\"B1\"><f>A1*2</f><v>1.5</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"/><c r=\"C9\"/></row>"
            "<row r=\"3\"><c r=\"A3\"><extLst/></c></row>"
            "<row r=\"4\"><c r=\"A4\"/><c><v>2</v></c></row>" +
                rows.substr(rows.find("<row r=\"5\">")) + "</sheetData>");
}

TEST(WorksheetPainterTests, ColumnRangesSplitWhereTheFillChanges) {
  SheetPaintPlan plan;
  // Columns 3 and 13 counted from one. The first lies inside the range 1 to 10, the second beyond
  // it.
  plan.RedundantColumns = Indexes({2, 12});
  // The range splits into 1-2, 3 and 4-10, each piece keeping width 5. Column 13 gets an entry of
  // its own with width 9.1, and 11 and 12 get none. In the second case the range does cover 13,
  // which then keeps width 5, and the entry whose min is not a number is dropped.
  EXPECT_EQ(
      Paint("<cols><col min=\"1\" max=\"10\" width=\"5\" style=\"0\"/></cols><sheetData/>", &plan),
      "<sheetPr><tabColor rgb=\"FF00FFFF\"/></sheetPr><cols><col min=\"1\" max=\"2\" width=\"5\" style=\"0\"/>"
      "<col min=\"3\" max=\"3\" width=\"5\" style=\"[FFFF8080]\"/><col min=\"4\" max=\"10\" width=\"5\" style=\"0\"/>"
      "<col min=\"13\" max=\"13\" width=\"9.1\" style=\"[FFFF8080]\"/></cols><sheetData/>");
  // A range read from the file ends at the sheet's last column, however far its max says.
  EXPECT_EQ(
      Paint("<cols><col min=\"1\" max=\"2000000000\" width=\"5\"/><col min=\"x\" max=\"3\"/></cols><sheetData/>",
            &plan),
      "<sheetPr><tabColor rgb=\"FF00FFFF\"/></sheetPr><cols><col min=\"1\" max=\"2\" width=\"5\"/>"
      "<col min=\"3\" max=\"3\" width=\"5\" style=\"[FFFF8080]\"/><col min=\"4\" max=\"12\" width=\"5\"/>"
      "<col min=\"13\" max=\"13\" width=\"5\" style=\"[FFFF8080]\"/><col min=\"14\" max=\"16384\" width=\"5\"/></cols>"
      "<sheetData/>");
}

TEST(WorksheetPainterTests, TheLegendDrawingIsReferencedInItsPlace) {
  SheetPaintPlan plan;
  Options legend;
  legend.Legend = "rIdRuvexLegend";
  // The worksheet schema fixes the order of its children. With nothing after pageMargins in the
  // input, the drawing is written just before the end tag.
  EXPECT_EQ(
      Paint("<sheetData/><pageMargins/>", &plan, legend),
      "<sheetPr><tabColor rgb=\"FF00FFFF\"/></sheetPr><sheetData/><pageMargins/><drawing r:id=\"rIdRuvexLegend\"/>");
  // Here later elements exist, so the drawing has to be written before legacyDrawing is copied.
  EXPECT_EQ(Paint("<sheetData/><legacyDrawing r:id=\"rId2\"/><tableParts/>", &plan, legend),
            "<sheetPr><tabColor rgb=\"FF00FFFF\"/></sheetPr><sheetData/><drawing r:id=\"rIdRuvexLegend\"/>"
            "<legacyDrawing r:id=\"rId2\"/><tableParts/>");
}

TEST(WorksheetPainterTests, RevealingAndResettingViewsOfASheet) {
  Options options;
  options.Reveal = PaintRevealSpec::Tidy();
  // The middle flag is the only one that differs from the second case below. With it on, the sheet
  // comes out with tabSelected.
  options.View = SheetViewState{true, true, false};
  const std::string in =
      "<sheetFormatPr defaultRowHeight=\"15\" zeroHeight=\"1\" defaultColWidth=\"11\"/><cols><col min=\"1\" max=\"1\" "
      "hidden=\"1\" width=\"0\"/></cols><sheetData><row r=\"1\" hidden=\"1\" ht=\"2\"><c r=\"A1\"/></row></sheetData>";
  // Revealing removes zeroHeight and both hidden marks. A width of 0 becomes the default column
  // width of 11 and a height of 2 is raised to 9. The missing sheetViews is created before
  // sheetFormatPr, and no tab colour appears because there is no plan.
  EXPECT_EQ(Paint(in, nullptr, options),
            "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"15\" defaultColWidth=\"11\"/><cols><col min=\"1\" max=\"1\" "
            "width=\"11\"/></cols>"
            "<sheetData><row r=\"1\" ht=\"9\" customHeight=\"1\"><c r=\"A1\"/></row></sheetData>");
  SheetPaintPlan plan;
  plan.MovedRows = Indexes({0});
  // With the middle flag off an existing tabSelected is removed. The scroll position goes too, and
  // the selection is set to A1.
  options.View = SheetViewState{true, false, false};
  // Options still carries the tidy reveal, so the row loses its hidden mark while it gets the
  // moved fill. It had no height to raise, so none is written.
  EXPECT_EQ(Paint("<sheetViews><sheetView tabSelected=\"1\" topLeftCell=\"C3\"/></sheetViews><sheetData><row r=\"1\" "
                  "hidden=\"1\"/></sheetData>",
                  &plan, options),
            "<sheetPr><tabColor rgb=\"FF00FFFF\"/></sheetPr><sheetViews><sheetView><selection activeCell=\"A1\" "
            "sqref=\"A1\"/></sheetView></sheetViews><sheetData><row r=\"1\" s=\"[FF99CCFF]\" customFormat=\"1\"/>"
            "</sheetData>");
}

}  // namespace
}  // namespace Ruvex::Excel
