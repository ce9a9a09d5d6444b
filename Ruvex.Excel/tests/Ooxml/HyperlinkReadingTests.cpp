// Hyperlinks as a sheet's cells carry them: targets from the sheet's
// relationships (also under Strict names), locations and tooltips with their
// escapes, links met again on a cell, ranges and lists of references, and
// the cells that exist only for their link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

struct LinkCase {
  const char* name;
  std::string sheet;               // inside <worksheet>
  std::string rels;                // the sheet's relationships, inside the root; none when empty
  std::vector<std::string> cells;  // address|content|formula|comment|link|tooltip, as read
};

std::vector<std::string> ReadCells(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  const auto sheets = ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
  std::vector<std::string> seen;
  for (const auto& cell : sheets.at(0)->Cells()) {
    seen.push_back(cell.Address() + "|" + std::string(cell.Content()) + "|" + cell.Formula().value_or("-") + "|" +
                   cell.Comment().value_or("-") + "|" + cell.Link().value_or("-") + "|" +
                   cell.LinkTooltip().value_or("-"));
  }
  return seen;
}

TEST(HyperlinkReadingTests, LinksReachTheirCells) {
  const std::string h = std::string(Testing::kRel) + "/hyperlink";
  const std::string strictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
  const LinkCase cases[] = {
      {"targets, locations and both",
       "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1*2</f><v>2</v></c></row></sheetData>"
       "<hyperlinks><hyperlink ref=\"A1\" r:id=\"w\"/><hyperlink ref=\"B1\" r:id=\"w\" location=\"part\" "
       "tooltip=\"tip\"/><hyperlink ref=\"C1\" location=\"Other!A1\"/></hyperlinks>",
       "<Relationship Id=\"w\" Type=\"" + h +
           "\" Target=\"https://example.com/?a=1&amp;b=2\" TargetMode=\"External\"/>",
       {"A1|1|-|-|https://example.com/?a=1&b=2|-", "B1|2|RC[-1]*2|-|https://example.com/?a=1&b=2#part|tip",
        "C1||-|-|Other!A1|-"}},
      {"escapes in locations and tooltips",
       "<hyperlinks><hyperlink ref=\"A1\" location=\"S!A1_x000D_\" tooltip=\"t_x0041_\"/><hyperlink ref=\"A2\" "
       "location=\"x\" tooltip=\"_x005F_x0041_\"/><hyperlink ref=\"A3\" location=\"_x0041\" tooltip=\"_X0041_\"/>"
       "</hyperlinks>",
       "",
       {"A1||-|-|S!A1\r|tA", "A2||-|-|x|_x0041_", "A3||-|-|_x0041|_X0041_"}},
      {"Strict relationship names",
       "<hyperlinks><hyperlink xmlns:sr=\"" + strictRel + "\" ref=\"A1\" sr:id=\"s\"/></hyperlinks>",
       "<Relationship Id=\"s\" Type=\"" + h + "\" Target=\"https://example.com/strict\"/>",
       {"A1||-|-|https://example.com/strict|-"}},
      {"ids that lead nowhere",
       "<hyperlinks><hyperlink ref=\"A1\" r:id=\"none\"/><hyperlink ref=\"A2\" r:id=\"none\" location=\"L\"/>"
       "<hyperlink xmlns:x=\"urn:x\" ref=\"A3\" x:id=\"w\"/><hyperlink ref=\"A4\" id=\"w\" location=\"M\"/>"
       "<hyperlink ref=\"A5\" r:id=\"empty\"/></hyperlinks>",
       "<Relationship Id=\"w\" Type=\"" + h +
           "\" Target=\"https://example.com/w\"/>"
           "<Relationship Id=\"empty\" Type=\"" +
           h + "\" Target=\"\"/>",
       {"A2||-|-|L|-", "A4||-|-|M|-"}},
      {"a cell linked again takes the later link",
       "<sheetData><row r=\"2\"><c r=\"B2\"><v>7</v></c></row></sheetData><hyperlinks><hyperlink ref=\"B2\" "
       "location=\"first\" tooltip=\"one\"/><hyperlink ref=\"A1:C3\" location=\"range\"/><hyperlink ref=\"B2\" "
       "r:id=\"w\"/></hyperlinks>",
       "<Relationship Id=\"w\" Type=\"" + h + "\" Target=\"https://example.com/last\"/>",
       {"B2|7|-|-|https://example.com/last|-", "A1||-|-|range|-", "B1||-|-|range|-", "C1||-|-|range|-",
        "A2||-|-|range|-", "C2||-|-|range|-", "A3||-|-|range|-", "B3||-|-|range|-", "C3||-|-|range|-"}},
      {"lists of references, bad pieces skipped",
       "<hyperlinks><hyperlink ref=\"  C3   A1 A0 B2:B A1:A2 A2:A3 \" location=\"x\"/><hyperlink ref=\"\" "
       "location=\"y\"/><hyperlink location=\"z\"/><hyperlink ref=\"D1\"><extLst/></hyperlink></hyperlinks>",
       "",
       {"C3||-|-|x|-", "A1||-|-|x|-", "A2||-|-|x|-", "A3||-|-|x|-"}},
      {"a large range reaches the cells that exist",
       "<sheetData><row r=\"5\"><c r=\"B5\"><v>1</v></c></row><row r=\"30000\"><c r=\"C30000\"><v>2</v></c>"
       "<c r=\"E30000\"><v>3</v></c></row></sheetData><hyperlinks><hyperlink ref=\"B2:D40000\" r:id=\"w\" "
       "tooltip=\"big\"/></hyperlinks>",
       "<Relationship Id=\"w\" Type=\"" + h + "\" Target=\"https://example.com/big\"/>",
       {"B5|1|-|-|https://example.com/big|big", "C30000|2|-|-|https://example.com/big|big", "E30000|3|-|-|-|-",
        "B2||-|-|https://example.com/big|big"}},
  };
  Testing::TempFolder dir;
  int n = 0;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> extra;
    if (!c.rels.empty()) {
      extra["xl/worksheets/_rels/sheet1.xml.rels"] =
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + c.rels +
          "</Relationships>";
    }
    const std::string path = dir.File("links" + std::to_string(++n) + ".xlsx",
                                      Testing::ZipBytes(Testing::MinimalPackage({{"S", c.sheet}}, extra)));
    EXPECT_EQ(ReadCells(path), c.cells);
  }
}

}  // namespace
}  // namespace Ruvex::Excel
