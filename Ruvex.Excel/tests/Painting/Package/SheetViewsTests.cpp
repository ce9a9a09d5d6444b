#include <gtest/gtest.h>

#include "Ruvex.Excel/Painting/Package/HiddenContent.h"
#include "Ruvex.Excel/Painting/Package/SheetViews.h"
#include "Ruvex.Excel/tests/Painting/Package/PaintXmlTestSupport.h"

namespace Ruvex::Excel {
namespace {

using PaintTesting::Body;
using PaintTesting::kMain;

std::string Sheets(const std::string& sheets, const std::string& before = "") {
  return "<workbook xmlns=\"" + kMain + "\">" + before + "<sheets>" + sheets + "</sheets></workbook>";
}

TEST(SheetViewsTests, TheActiveSheetIsThePreferredVisibleOneElseTheFirstVisible) {
  const std::string sheets =
      "<sheet name=\"A\" state=\"hidden\"/><sheet name=\"B_x0020_C\"/><sheet name=\"D\" "
      "state=\"veryHidden\"/><sheet name=\"E\"/>";
  struct Case {
    std::vector<std::string> preferred;
    bool reveal;
    std::optional<std::pair<std::string, int>> chosen;
  } cases[] = {
      {{"E"}, false, std::make_pair("E", 3)},
      {{"D", "A"}, false, std::make_pair("B C", 1)},  // all preferred hidden: first visible
      {{"D", "A"}, true, std::make_pair("D", 2)},     // revealed first: the first preferred wins
      {{"missing"}, false, std::make_pair("B C", 1)},
      {{}, true, std::make_pair("A", 0)},
  };
  for (const Case& c : cases) {
    XmlDocument doc = XmlDom::Load(Sheets(sheets));
    if (c.reveal) HiddenContent::RevealWorkbook(doc);
    EXPECT_EQ(SheetViews::ChooseActiveSheet(doc, c.preferred), c.chosen);
  }
  XmlDocument allHidden = XmlDom::Load(Sheets("<sheet name=\"A\" state=\"hidden\"/>"));
  EXPECT_EQ(SheetViews::ChooseActiveSheet(allHidden, {"A"}), std::nullopt);
}

TEST(SheetViewsTests, SettingTheActiveTabMakesBookViewsWhereNeeded) {
  struct Case {
    std::string before;
    std::string after;
  } cases[] = {
      {"", "<bookViews><workbookView activeTab=\"2\"/></bookViews>"},
      {"<bookViews/>", "<bookViews><workbookView activeTab=\"2\"/></bookViews>"},
      {"<bookViews><workbookView firstSheet=\"5\" activeTab=\"0\"/><workbookView firstSheet=\"1\"/></bookViews>",
       "<bookViews><workbookView activeTab=\"2\"/><workbookView firstSheet=\"1\" activeTab=\"2\"/></bookViews>"},
  };
  for (const Case& c : cases) {
    XmlDocument doc = XmlDom::Load(Sheets("<sheet name=\"A\"/>", c.before));
    SheetViews::SetActiveTab(doc, 2);
    EXPECT_EQ(Body(doc),
              "<workbook xmlns=\"" + kMain + "\">" + c.after + "<sheets><sheet name=\"A\"/></sheets></workbook>");
  }
  XmlDocument noSheets = XmlDom::Load("<workbook xmlns=\"" + kMain + "\"><calcPr/></workbook>");
  SheetViews::SetActiveTab(noSheets, 0);
  EXPECT_EQ(Body(noSheets), "<workbook xmlns=\"" + kMain +
                                "\"><calcPr/><bookViews><workbookView activeTab=\"0\"/>"
                                "</bookViews></workbook>");
}

TEST(SheetViewsTests, ViewsScrollHomeWithTheCursorBelowTheFrozenPanes) {
  struct Case {
    std::string view;
    SheetViewState state;
    std::string after;
  } cases[] = {
      {"<sheetView tabSelected=\"1\" topLeftCell=\"Z9\"><pane xSplit=\"2\" ySplit=\"3\" topLeftCell=\"Q40\" "
       "state=\"frozen\"/><selection pane=\"bottomRight\" activeCell=\"Z9\"/></sheetView>",
       {true, false, false},
       "<sheetView><pane xSplit=\"2\" ySplit=\"3\" topLeftCell=\"C4\" state=\"frozen\" activePane=\"bottomRight\"/>"
       "<selection pane=\"bottomRight\" activeCell=\"C4\" sqref=\"C4\"/></sheetView>"},
      {"<sheetView><pane ySplit=\"1\" state=\"frozenSplit\"/></sheetView>",
       {true, true, false},
       "<sheetView tabSelected=\"1\"><pane ySplit=\"1\" state=\"frozenSplit\" topLeftCell=\"A2\" "
       "activePane=\"bottomLeft\"/>"
       "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/></sheetView>"},
      {"<sheetView><pane xSplit=\"3000\" topLeftCell=\"D1\" state=\"split\"/></sheetView>",
       {true, false, false},
       "<sheetView><pane xSplit=\"3000\" topLeftCell=\"D1\" state=\"split\"/><selection activeCell=\"A1\" "
       "sqref=\"A1\"/>"
       "</sheetView>"},
      {"<sheetView><selection activeCell=\"B2\"/><extLst/></sheetView>",
       {true, false, false},
       "<sheetView><selection activeCell=\"A1\" sqref=\"A1\"/><extLst/></sheetView>"},
      {"<sheetView tabSelected=\"1\" zoomScale=\"80\"><selection activeCell=\"B2\"/></sheetView>",
       {true, false, true},
       "<sheetView zoomScale=\"80\"><selection activeCell=\"B2\"/></sheetView>"},
      {"<sheetView><pane xSplit=\"1e9\" ySplit=\"-4\" state=\"frozen\"/></sheetView>",
       {true, false, false},
       "<sheetView><pane xSplit=\"1e9\" ySplit=\"-4\" state=\"frozen\" topLeftCell=\"XFD1\" activePane=\"topRight\"/>"
       "<selection pane=\"topRight\" activeCell=\"XFD1\" sqref=\"XFD1\"/></sheetView>"},
  };
  for (const Case& c : cases) {
    XmlDocument doc = XmlDom::Load("<sheetViews xmlns=\"" + kMain + "\">" + c.view + "</sheetViews>");
    SheetViews::ApplySheetViewState(*doc.Root, c.state);
    EXPECT_EQ(Body(doc), "<sheetViews xmlns=\"" + kMain + "\">" + c.after + "</sheetViews>") << c.view;
  }
}

TEST(SheetViewsTests, RevealingRowsAndColumnsWidensThemToTheMinimums) {
  const PaintRevealSpec& tidy = PaintRevealSpec::Tidy();
  XmlAttrList row{{"", "r", "", "3"}, {"", "hidden", "", "1"}, {"", "ht", "", "3"}, {"", "collapsed", "", "true"}};
  HiddenContent::RevealRow(row, tidy);
  EXPECT_EQ(row, (XmlAttrList{{"", "r", "", "3"}, {"", "ht", "", "9"}, {"", "customHeight", "", "1"}}));
  XmlAttrList hiddenRow{{"", "hidden", "", "1"}};
  HiddenContent::RevealRow(hiddenRow, tidy);
  EXPECT_TRUE(hiddenRow.empty());

  XmlDocument cols = XmlDom::Load(
      "<cols xmlns=\"" + kMain +
      "\"><col min=\"1\" max=\"1\" width=\"0.5\"/><col min=\"2\" max=\"2\" width=\"0\" hidden=\"1\" customWidth=\"1\"/>"
      "<col min=\"3\" max=\"3\" width=\"20\" hidden=\"true\" collapsed=\"1\"/><col min=\"4\" max=\"4\" "
      "width=\"x\"/></cols>");
  HiddenContent::RevealCols(*cols.Root, tidy, std::string("12.5"));
  EXPECT_EQ(Body(cols), "<cols xmlns=\"" + kMain +
                            "\"><col min=\"1\" max=\"1\" width=\"1.75\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
                            "width=\"12.5\"/><col min=\"3\" max=\"3\" width=\"20\"/><col min=\"4\" max=\"4\" "
                            "width=\"12.5\"/></cols>");
  XmlDocument noDefault = XmlDom::Load("<cols xmlns=\"" + kMain + "\"><col min=\"1\" max=\"1\" hidden=\"1\"/></cols>");
  HiddenContent::RevealCols(*noDefault.Root, tidy, std::nullopt);
  EXPECT_EQ(Body(noDefault), "<cols xmlns=\"" + kMain + "\"><col min=\"1\" max=\"1\" width=\"9.1\"/></cols>");
}

TEST(SheetViewsTests, RevealingShowsHiddenSheetsObjectsAndNumberFormats) {
  XmlDocument wb = XmlDom::Load(Sheets("<sheet name=\"A\" state=\"veryHidden\"/>",
                                       "<bookViews><workbookView visibility=\"hidden\"/></bookViews>"));
  HiddenContent::RevealWorkbook(wb);
  EXPECT_EQ(Body(wb), Sheets("<sheet name=\"A\"/>", "<bookViews><workbookView/></bookViews>"));

  XmlDocument drawing = XmlDom::Load(
      "<d xmlns:x=\"urn:x\"><x:sp><x:nvSpPr><x:cNvPr id=\"1\" hidden=\"1\"/></x:nvSpPr>"
      "</x:sp></d>");
  EXPECT_TRUE(HiddenContent::RevealDrawing(drawing));
  EXPECT_FALSE(HiddenContent::RevealDrawing(drawing));

  XmlDocument styles =
      XmlDom::Load("<styleSheet xmlns=\"" + kMain +
                   "\"><numFmts><numFmt numFmtId=\"164\" "
                   "formatCode=\";;;\"/><numFmt numFmtId=\"165\" formatCode=\"0.0\"/></numFmts></styleSheet>");
  HiddenContent::RevealNumberFormats(styles);
  EXPECT_NE(Body(styles).find("formatCode=\"General;\\-General;General;@\""), std::string::npos);
  EXPECT_NE(Body(styles).find("formatCode=\"0.0\""), std::string::npos);
}

}  // namespace
}  // namespace Ruvex::Excel
