#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ProcessorCount.h"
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

// The room comes from the cells of the bytes the parser has read through,
// not from every byte it has taken: the block it is still parsing would put
// too few cells in a byte, and the room would fall short and double. Rows of
// several widths make the room at different places within a block. One
// processor: larger parts are read in chunks on several.
TEST(WorksheetCellRoomTests, RoomIsJudgedFromTheBytesReadThrough) {
  const Core::Common::ProcessorCount::Override oneProcessor(1);
  constexpr int kRows = 60000;
  for (const std::size_t width : {1, 9, 23, 40, 61, 90, 130}) {
    const std::string padding(width, 'p');
    std::string xml = "<sheetData>";
    for (int r = 1; r <= kRows; ++r) {
      const std::string n = std::to_string(r);
      xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
             "\" t=\"inlineStr\"><is><t>" + padding + "</t></is></c></row>";
    }
    const WorksheetCells read = ReadFirstSheet(xml + "</sheetData>");
    ASSERT_EQ(read.Cells.Size(), 2u * kRows) << width;
    EXPECT_LE(read.Cells.Capacity(), read.Cells.Size() * 13 / 10) << width;
  }
}

}  // namespace
}  // namespace Ruvex::Excel
