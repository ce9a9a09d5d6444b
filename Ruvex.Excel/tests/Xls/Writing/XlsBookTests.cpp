#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/CfbNode.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"

namespace Ruvex::Excel::Xls {
namespace {

using Excel::Testing::Fixture;
using Excel::Testing::TempFolder;
using namespace Xls::Testing;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

std::string StreamOf(const std::string& fileBytes) {
  auto cfb = Formats::CompoundFile::Read(fileBytes);
  const Formats::CfbEntry* e = cfb->Find(cfb->Root(), "Workbook");
  return e ? cfb->ReadStream(*e) : std::string();
}

std::map<std::string, std::string> Cells(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  std::map<std::string, std::string> out;
  for (const auto& sheet : ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904, {}))
    for (const auto& c : sheet->Cells())
      out[sheet->Name() + "!" + c.Address()] =
          std::string(c.Content()) + "|" + c.Formula().value_or("-") + "|" + c.Comment().value_or("-");
  return out;
}

class XlsBookTests : public ::testing::TestWithParam<const char*> {};

// Every legacy fixture of the readers, written by LibreOffice, xlwt and
// Excel's format through the decryption: an unchanged book gives its own
// workbook stream back byte for byte, and the rewritten file reads the same.
TEST_P(XlsBookTests, UnchangedBookRoundTripsItsStream) {
  const std::string bytes = Slurp(Fixture(GetParam()));
  auto cfb = Formats::CompoundFile::Read(bytes);
  XlsBook book = XlsBook::Read(*cfb);
  EXPECT_EQ(book.WriteStream(), StreamOf(bytes));

  TempFolder dir;
  const std::string copy = dir.File("copy.xls", book.WriteFile());
  EXPECT_EQ(StreamOf(Slurp(copy)), StreamOf(bytes));
  EXPECT_EQ(Cells(copy), Cells(Fixture(GetParam())));
  // Every other stream and storage comes along as it was.
  auto streams = [](const std::string& fileBytes) {
    std::map<std::string, std::string> out;
    auto walk = [&](auto& self, const Formats::CfbNode& node, const std::string& at) -> void {
      for (const auto& child : node.Children) {
        if (child.IsStorage)
          self(self, child, at + child.Name + "/");
        else if (at + child.Name != "Workbook")
          out[at + child.Name] = child.Data;
      }
    };
    walk(walk, Formats::CfbNode::FromFile(*Formats::CompoundFile::Read(fileBytes)), "");
    return out;
  };
  EXPECT_EQ(streams(Slurp(copy)), streams(bytes));
}

TEST(XlsRecordWriterTests, LongBodiesGoOnInContinueRecords) {
  std::string out;
  XlsRecordWriter writer(out);
  writer.Append(0x00FC, std::string(20000, 'x'));
  ASSERT_EQ(out.size(), 20000u + 3 * 4);
  EXPECT_EQ(out.substr(0, 4), U16(0x00FC) + U16(8224));
  EXPECT_EQ(out.substr(4 + 8224, 4), U16(0x003C) + U16(8224));
  EXPECT_EQ(out.substr(2 * (4 + 8224), 4), U16(0x003C) + U16(20000 - 2 * 8224));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsBookTests,
                         ::testing::Values("legacy_twin.xls", "legacy_xlwt.xls", "legacy_charts.xls",
                                           "legacy_drawing.xls", "legacy_external.xls", "protected_rc4.decrypted.xls",
                                           "protected_cryptoapi.decrypted.xls"));

// Once a cell is added the table is rebuilt: every cell keeps its value, the
// new one is there, and the style edits land in the right records.
TEST(XlsBookEditTests, AddedCellsRebuildTheTable) {
  const std::string path = Fixture("legacy_twin.xls");
  const std::string bytes = Slurp(path);
  auto cfb = Formats::CompoundFile::Read(bytes);
  XlsBook book = XlsBook::Read(*cfb);
  XlsCellTable& cells = book.Cells(0);
  ASSERT_TRUE(cells.FirstRow());
  const std::uint16_t last = *cells.LastRow();
  cells.AddBlank(static_cast<std::uint16_t>(last + 40), 7, 15);
  cells.AddBlank(0, 200, 15);
  const auto cols = cells.ColumnsOf(0);
  ASSERT_FALSE(cols.empty());
  cells.SetCellXf(0, cols.front(), 16);
  cells.SetRowXf(static_cast<std::uint16_t>(last + 40), 16);
  EXPECT_TRUE(cells.Changed());

  TempFolder dir;
  const std::string copy = dir.File("copy.xls", book.WriteFile());
  auto before = Cells(path);
  auto after = Cells(copy);
  EXPECT_EQ(before, after);  // blank cells carry no content

  auto again = XlsBook::Read(*Formats::CompoundFile::Read(Slurp(copy)));
  XlsCellTable& reread = again.Cells(0);
  EXPECT_EQ(reread.CellXf(static_cast<std::uint16_t>(last + 40), 7), 15);
  EXPECT_EQ(reread.CellXf(0, 200), 15);
  EXPECT_EQ(reread.CellXf(0, cols.front()), 16);
  EXPECT_EQ(reread.RowXf(static_cast<std::uint16_t>(last + 40)), 16);
  // xlrd reads the rebuilt table with its styles: the same values, the new styles.
  const char* script =
      "import sys, xlrd\n"
      "for path in sys.argv[1:]:\n"
      "  b = xlrd.open_workbook(path, formatting_info=True)\n"
      "  s = b.sheet_by_index(0)\n"
      "  print(s.nrows, s.ncols, [s.cell_value(r, c) for r in range(s.nrows) for c in range(s.ncols)"
      " if s.cell_type(r, c) not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)], s.cell_xf_index(0, 200) if s.ncols > "
      "200 else None)\n";
  auto r = PaintTesting::RunProgram({"/usr/bin/python3", "-c", script, path, copy}, dir.Path("xlrd.log"));
  ASSERT_TRUE(r && r->ExitCode == 0) << (r ? r->Output : "python3 did not start");
  const std::string xlrdBefore = r->Output.substr(0, r->Output.find('\n'));
  const std::string xlrdAfter = r->Output.substr(r->Output.find('\n') + 1);
  auto values = [](const std::string& line) { return line.substr(line.find('['), line.rfind(']') - line.find('[')); };
  EXPECT_EQ(values(xlrdBefore), values(xlrdAfter));
  EXPECT_TRUE(xlrdAfter.ends_with("] 15\n")) << xlrdAfter;
  // Written again unchanged, the rebuilt stream is stable.
  EXPECT_EQ(again.WriteStream(), StreamOf(Slurp(copy)));
}

TEST(XlsBookEditTests, MulRkCellsAreEditedInPlace) {
  // MULRK at row 0, columns 1..3, then a MULBLANK at row 1, columns 0..1.
  std::string mulrk = U16(0) + U16(1);
  for (int k = 0; k < 3; ++k) mulrk += U16(static_cast<std::uint16_t>(20 + k)) + U32(0x3FF00000);
  mulrk += U16(3);
  const std::string mulblank = U16(1) + U16(0) + U16(30) + U16(31) + U16(1);
  const std::string stream = Workbook({{"S", Rec(0x00BD, mulrk) + Rec(0x00BE, mulblank)}});
  XlsBook book = XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(stream)));
  // The builder leaves BOUNDSHEET positions 0; written once, they are right and stay.
  const std::string written = book.WriteStream();
  EXPECT_EQ(XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(written))).WriteStream(), written);
  XlsCellTable& cells = book.Cells(0);
  EXPECT_EQ(cells.ColumnsOf(0), (std::vector<std::uint16_t>{1, 2, 3}));
  EXPECT_EQ(cells.CellXf(0, 2), 21);
  EXPECT_EQ(cells.CellXf(1, 1), 31);
  cells.SetCellXf(0, 3, 40);
  cells.SetCellXf(1, 0, 41);
  EXPECT_EQ(cells.CellXf(0, 3), 40);
  EXPECT_EQ(cells.CellXf(0, 1), 20);
  EXPECT_EQ(cells.CellXf(1, 0), 41);
  EXPECT_FALSE(cells.Changed());
  EXPECT_THROW(cells.AddBlank(0, 2, 15), std::invalid_argument);
}

TEST(XlsBookEditTests, RefusesBrokenAndOlderStreams) {
  EXPECT_THROW(XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(Bof(0x0005, 0x0500) + Eof()))), XlsBiff5Exception);
  // BIFF8 is told by the BOF alone: another version and the stream name "Book" are BIFF8 too.
  EXPECT_NO_THROW(XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(Workbook({{"S", ""}}), "Book"))));
  EXPECT_NO_THROW(XlsBook::Read(
      *Formats::CompoundFile::Read(XlsFile(Bof(0x0005, 0x0000) + BoundSheet("S") + Eof() + Bof(0x0010) + Eof()))));
  // A BOUNDSHEET that points nowhere.
  const std::string stream = Workbook({{"S", ""}});
  std::string moved = stream;
  moved += Bof(0x0010) + Eof();
  EXPECT_NO_THROW(XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(moved))));
  // A record that passes the end of the stream, and a stream that does not
  // begin with a BOF: named by the stream, the record's id and its offset.
  const std::string number = Workbook({{"S", Number(0, 0, 1.0)}});
  const std::size_t at = number.size() - 4 - 18;  // the NUMBER before the last EOF
  const std::vector<std::pair<std::string, std::string>> broken = {
      {number.substr(0, number.size() - 4 - 3), "Workbook: 0x0203 @ " + std::to_string(at)},
      {Rec(0x085C, std::string(16, '\0')) + stream.substr(20), "Workbook: 0x085C @ 0"}};
  for (const auto& [bytes, record] : broken) {
    try {
      XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(bytes)));
      ADD_FAILURE() << record;
    } catch (const XlsRecordException& e) {
      EXPECT_EQ(e.Record(), record);
    }
  }
}

// What the reader reads of a damaged stream, the book reads and writes in
// a form that reads: the last sheet without its EOF, or cut inside it, gets
// the EOF; a FONT or INTERFACEHDR that does not read is written as the
// reader took it (a font without strikeout, of font 0's name; the code page).
TEST(XlsBookEditTests, WritesWhatTheReaderRepairs) {
  const std::string sheet = Number(0, 0, 2.5);
  const std::string stream = Workbook({{"S", sheet}});
  const std::string whole = XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(stream))).WriteStream();
  for (std::size_t cut : {4u, 2u}) {
    SCOPED_TRACE(cut);
    XlsBook book = XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(stream.substr(0, stream.size() - cut))));
    EXPECT_EQ(book.SheetRecords(0).back().Sid, Sid::Eof);
    EXPECT_EQ(book.WriteStream().substr(0, whole.size()), whole);
  }
  // A nested chart open at the end too: both substreams are closed.
  XlsBook nested =
      XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(stream.substr(0, stream.size() - 4) + Bof(0x0020))));
  const auto& records = nested.SheetRecords(0);
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[records.size() - 1].Sid, Sid::Eof);
  EXPECT_EQ(records[records.size() - 2].Sid, Sid::Eof);

  const std::string shortFont = Rec(0x0031, U16(240) + U16(0x000A));  // italic, struck, and nothing more
  const std::string badHeader = Rec(0x00E1, "abc");
  std::string globals = Bof(0x0005) + badHeader;
  for (int i = 0; i < 4; ++i) globals += Font(false);
  globals += shortFont + Xf(0) + BoundSheet("S") + Eof();
  XlsBook book = XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(globals + Bof(0x0010) + sheet + Eof())));
  const auto& g = book.Globals();
  EXPECT_EQ(g[1].Body, "ab");
  const std::string repaired = g[6].Body;
  ASSERT_EQ(g[6].Sid, Sid::Font);
  EXPECT_EQ(repaired.substr(0, 4), U16(240) + U16(0x0002));  // italic kept, strikeout gone
  EXPECT_EQ(repaired.substr(14), std::string("\x05\0Arial", 7));
  // The copy reads without the repair pass.
  TempFolder folder;
  const std::string copy = folder.File("copy.xls", book.WriteFile());
  Excel::Testing::ReportedTags tags;
  EXPECT_EQ(Cells(copy), (std::map<std::string, std::string>{{"S!A1", "2.5|-|-"}}));
  EXPECT_TRUE(tags.Tags().empty());
}

}  // namespace
}  // namespace Ruvex::Excel::Xls
