/*
 * Scans small workbook streams for their drawings and checks which bytes end up where. Sheets puts
 * an empty globals substream before the given sheet bodies, and the scanner returns one entry per
 * sheet in that order. The difficult part is CONTINUE: the same record may carry on a drawing, a
 * text box's text or its runs, or nothing, depending on what came before it. Embedded charts are
 * collected apart from the sheet's own drawing.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Xls/Drawing/XlsDrawingScanner.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"

namespace Ruvex::Excel::Xls {
namespace {

using namespace Xls::Testing;

std::string Drawing(const std::string& bytes) { return Rec(0x00EC, bytes); }
std::string Continue(const std::string& bytes) { return Rec(0x003C, bytes); }
// The 0x12 is the length of the common part: type, id and 14 more bytes make 18. The four zero
// bytes after it are the end marker.
std::string Obj(std::uint16_t type, std::uint16_t id) {
  return Rec(0x005D, U16(0x15) + U16(0x12) + U16(type) + U16(id) + std::string(14, '\0') + U32(0));
}
// A TXO announcing `characters` characters and `runBytes` bytes of formatting runs.
std::string Txo(std::uint16_t characters, std::uint16_t runBytes) {
  return Rec(0x01B6, U16(0x0212) + std::string(8, '\0') + U16(characters) + U16(runBytes) + U32(0));
}
// Body i becomes sheet i, because the globals before the first one are not counted as a sheet.
// Type 0x0020 makes chart sheets instead of worksheets.
std::string Sheets(const std::vector<std::string>& bodies, std::uint16_t type = 0x0010) {
  std::string s = Bof(0x0005) + Eof();
  for (const std::string& b : bodies) s += Bof(type) + b + Eof();
  return s;
}

TEST(XlsDrawingScannerTests, DrawingBytesJoinAcrossContinueRecords) {
  const std::string s = Sheets({Drawing("ab") + Continue("cd") + Continue("ef") + Obj(2, 1) + Number(0, 0, 1) +
                                Continue("lost") + Drawing("gh")});
  const auto drawings = XlsDrawingScanner::ScanSheetDrawings(s, {});
  ASSERT_EQ(drawings.size(), 1u);
  // The CONTINUE after the NUMBER continues no drawing.
  EXPECT_EQ(drawings[0].EscherBytes(), "abcdefgh");
  // Each entry holds the object's type and then its id, in the order of the OBJ records.
  EXPECT_EQ(drawings[0].ObjOrder, (std::vector<XlsSheetDrawing::ObjEntry>{{2, 1}}));
}

TEST(XlsDrawingScannerTests, TextBoxContinuesDoNotJoinTheDrawing) {
  // Text of 4 one-byte characters in one CONTINUE, its runs in a second; a
  // drawing CONTINUE after them belongs to the drawing again.
  const std::string text = Continue(std::string(1, '\0') + "note");
  const std::string runs = Continue(std::string(16, '\0'));
  // The TXO announces 4 characters and 16 run bytes. The first CONTINUE supplies the characters
  // after its width byte and the second the runs. Nothing is then owed to the text box, so "ef"
  // goes to the drawing.
  const std::string s = Sheets({Drawing("ab") + Obj(6, 1) + Drawing("cd") + Txo(4, 16) + text + runs + Continue("ef")});
  const auto drawings = XlsDrawingScanner::ScanSheetDrawings(s, {});
  EXPECT_EQ(drawings[0].EscherBytes(), "abcdef");
  // Two-byte characters count half as many per byte.
  const std::string wide = Continue(std::string(1, '\x01') + std::string(8, 'x'));
  // Eight bytes at two per character fill the four announced characters, and no runs are
  // announced, so the next CONTINUE is the drawing's.
  const auto wideDrawings =
      XlsDrawingScanner::ScanSheetDrawings(Sheets({Drawing("ab") + Txo(4, 0) + wide + Continue("cd")}), {});
  EXPECT_EQ(wideDrawings[0].EscherBytes(), "abcd");
}

TEST(XlsDrawingScannerTests, ChartSubstreamsAndTheirDrawings) {
  // The chart's BOF comes before the sheet's EOF, so the scanner has to return to the sheet once
  // the chart ends.
  const std::string chart = Bof(0x0020) + Drawing("in chart") + Obj(1, 7) + Rec(0x1002, std::string(16, '\0')) +
                            Rec(0x1003, std::string(12, '\0')) + Eof();
  const std::string s = Sheets({Drawing("sheet") + Obj(5, 1) + chart + Drawing("after"), Number(0, 0, 1)});
  const auto drawings = XlsDrawingScanner::ScanSheetDrawings(s, {});
  ASSERT_EQ(drawings.size(), 2u);
  // The sheet's drawing goes on after the chart, and the chart's own drawing bytes are not mixed
  // in.
  EXPECT_EQ(drawings[0].EscherBytes(), "sheetafter");
  ASSERT_EQ(drawings[0].Charts.size(), 1u);
  const auto& records = drawings[0].Charts[0];
  // Four records lie between the chart's BOF and EOF, and neither of those two is kept.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].Sid, 0x00EC);
  EXPECT_EQ(records[2].Sid, 0x1002);
  ASSERT_EQ(drawings[0].ChartDrawings.size(), 1u);
  EXPECT_EQ(drawings[0].ChartDrawings[0].EscherBytes(), "in chart");
  EXPECT_EQ(drawings[0].ChartDrawings[0].ObjOrder, (std::vector<XlsSheetDrawing::ObjEntry>{{1, 7}}));
  // A sheet without a drawing still has its entry, so positions keep matching the sheets.
  EXPECT_TRUE(drawings[1].EscherBytes().empty());

  // A chart sheet: its own records make its one chart, with no chart drawings.
  const auto chartSheet =
      XlsDrawingScanner::ScanSheetDrawings(Sheets({Rec(0x1002, std::string(16, '\0')) + Drawing("own")}, 0x0020), {});
  ASSERT_EQ(chartSheet[0].Charts.size(), 1u);
  EXPECT_EQ(chartSheet[0].Charts[0].size(), 2u);
  EXPECT_TRUE(chartSheet[0].ChartDrawings.empty());
  EXPECT_EQ(chartSheet[0].EscherBytes(), "own");
}

TEST(XlsDrawingScannerTests, UnwantedSheetsAndBrokenStreams) {
  const std::string s = Sheets({Drawing("one"), Drawing("two")});
  // The predicate gets the sheet's index from 0. A refused sheet is left empty, not removed.
  const auto drawings = XlsDrawingScanner::ScanSheetDrawings(s, [](int i) { return i == 1; });
  ASSERT_EQ(drawings.size(), 2u);
  EXPECT_TRUE(drawings[0].EscherBytes().empty());
  EXPECT_EQ(drawings[1].EscherBytes(), "two");
  // A record passing the end of the stream ends the scan with what was gathered.
  std::string cut = Sheets({Drawing("one"), Drawing("two")});
  // Six bytes take away the last EOF and two of the three bytes of "two". The header still
  // announces three, so that record is not delivered in part, while its sheet already has an entry
  // from its BOF.
  cut.resize(cut.size() - 6);
  const auto partial = XlsDrawingScanner::ScanSheetDrawings(cut, {});
  ASSERT_EQ(partial.size(), 2u);
  EXPECT_EQ(partial[0].EscherBytes(), "one");
  EXPECT_TRUE(partial[1].EscherBytes().empty());
  EXPECT_TRUE(XlsDrawingScanner::ScanSheetDrawings("", {}).empty());
}

}  // namespace
}  // namespace Ruvex::Excel::Xls
