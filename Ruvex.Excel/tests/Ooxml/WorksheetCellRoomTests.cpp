#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Ooxml/WorksheetReader.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

std::string RowsOfTwoCells(int rows) {
  std::string xml = "<sheetData>";
  for (int r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>x" +
           n + "</t></is></c></row>";
  }
  return xml + "</sheetData>";
}

WorksheetCells ReadFirstSheet(const std::string& body) {
  const auto bytes = std::make_shared<const std::string>(Testing::ZipBytes(Testing::MinimalPackage({{"S", body}})));
  const auto archive = Formats::ZipArchive::FromBytes(bytes);
  std::vector<HyperlinkElement> hyperlinks;
  return WorksheetReader::ReadCells(*archive, "xl/worksheets/sheet1.xml", BookContext{}, false, hyperlinks);
}

// A sheet without a dimension gets room for its cells from their density in
// the part, instead of doubling past them (to 131,072 here): every cell read,
// none lost when the room is made, and the room not far beyond the cells.
TEST(WorksheetCellRoomTests, SheetWithoutDimensionGetsRoomFromItsCellDensity) {
  constexpr int kRows = 35000;
  const WorksheetCells read = ReadFirstSheet(RowsOfTwoCells(kRows));
  const auto& cells = read.Cells.Cells();
  ASSERT_EQ(cells.size(), 2u * kRows);
  for (int r = 0; r < kRows; r += 997) {
    EXPECT_EQ(cells[2 * r].Content(), std::to_string(r + 1));
    EXPECT_EQ(cells[2 * r + 1].Content(), "x" + std::to_string(r + 1));
    EXPECT_EQ(cells[2 * r + 1].Row(), r);
  }
  EXPECT_EQ(cells.back().Content(), "x" + std::to_string(kRows));
  EXPECT_LE(read.Cells.Capacity(), cells.size() * 13 / 10);

  // A dimension that undersells the sheet is corrected the same way.
  const WorksheetCells shortDimension = ReadFirstSheet("<dimension ref=\"A1:B100\"/>" + RowsOfTwoCells(kRows));
  ASSERT_EQ(shortDimension.Cells.Size(), 2u * kRows);
  EXPECT_LE(shortDimension.Cells.Capacity(), 2u * kRows * 13 / 10);
}

}  // namespace
}  // namespace Ruvex::Excel
