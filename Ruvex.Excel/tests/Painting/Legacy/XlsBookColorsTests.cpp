#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsBookColors.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"
#include "Ruvex.Excel/tests/Xls/Escher/EscherTestBuilder.h"

namespace Ruvex::Excel {
namespace {

using namespace Xls::Testing;
using Xls::XlsBook;
using Xls::XlsPalette;
using Xls::XlsXf;

XlsBook ColouredBook() {
  std::string xf = XlsXf::Default();
  XlsXf::SetFillPattern(xf, 1);
  XlsXf::SetFillFore(xf, 40);
  XlsXf::SetBorderColors(xf, 12);
  std::string font = Font(false).substr(4);
  Formats::StoreLE<std::uint16_t>(font, 4, 10);
  const std::string globals = Rec(0x0031, font) + Rec(0x00E0, xf);
  const std::string sheet =
      Number(0, 0, 1.0, 6) + Rec(0x01B0, std::string(26, '\0')) + Rec(0x01B1, std::string(12, '\0'));
  return XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(Workbook({{"S", sheet}}, globals))));
}

TEST(XlsBookColorsTests, NeutralisesFillsBordersFontsAndConditionalFormats) {
  XlsBook book = ColouredBook();
  EXPECT_TRUE(XlsBookColors::ClearOriginalColors(book).empty());
  Xls::XlsStyleTable table(book);
  for (std::size_t k = 0; k < table.XfCount(); ++k) {
    EXPECT_EQ(XlsXf::FillPattern(table.Xf(k)), 0);
    EXPECT_EQ(XlsXf::Colors(table.Xf(k)), (std::vector<std::uint8_t>{64, 65, 23, 23, 23, 23, 23}));
  }
  for (std::size_t f = 0; f <= table.FontRecordCount(); ++f)
    if (table.HasFont(f)) {
      EXPECT_EQ(Formats::LoadU16(table.Font(f), 4), 0x7FFF);
    }
  for (const auto& r : book.SheetRecords(0)) EXPECT_TRUE(r.Sid != 0x01B0 && r.Sid != 0x01B1);
}

TEST(XlsBookColorsTests, ExactThenFreeThenNearest) {
  XlsBook book = ColouredBook();
  XlsPalette palette(book);
  EXPECT_EQ(XlsBookColors::Index(palette, "FFFFFF00"), 13);  // yellow is in the standard palette
  // No index is free: the nearest colour, lowest index on a tie.
  EXPECT_EQ(XlsBookColors::Index(palette, "FFFE0101"), 10);
  XlsBookColors::ClearOriginalColors(book);
  XlsBookColors::MarkFreeSlots(book, palette);
  const std::uint16_t added = XlsBookColors::Index(palette, "FF123456");
  EXPECT_NE(added, 8);
  EXPECT_NE(added, 23);
  EXPECT_EQ(palette.At(added), 0x123456u);
  palette.Commit();
  EXPECT_EQ(XlsPalette(book).At(added), 0x123456u);  // written into a new PALETTE record
}

TEST(XlsBookColorsTests, ThreeWayTonesTakeTheirSlotsUnlessPresent) {
  XlsBook book = ColouredBook();
  XlsPalette palette(book);
  palette.Set(20, 0xFFA7A7);  // the first tone is already there
  XlsBookColors::ReserveThreeWayColors(palette);
  EXPECT_EQ(palette.Find(0xFFA7A7), 20);
  EXPECT_EQ(palette.At(56), 0xA9CCF5u);
  EXPECT_EQ(palette.At(54), 0x7030A0u);
  EXPECT_EQ(palette.At(55), 0x969696u);  // one slot fewer was needed
}

TEST(XlsBookColorsTests, ChartAndDrawingColoursKeepTheirSlots) {
  namespace E = Xls::Escher::Testing;
  // An embedded chart whose lines name indexes 8 to 35 and shapes whose fills name 36 to 63.
  std::string chart = Bof(0x0020) + Rec(0x1002, std::string(16, '\0'));
  for (std::uint16_t i = 8; i < 36; ++i) chart += Rec(0x1007, std::string(10, '\0') + U16(i));
  chart += Eof();
  std::string shapes;
  for (std::uint16_t i = 36; i < 64; ++i)
    shapes +=
        E::Shape(1, 1025u + i, E::Record(Xls::Escher::RecordType::Fopt, U16(0x0181) + U32(0x08000000u | i), 1, 3));
  const std::string sheet = Rec(0x00EC, E::SheetDrawing(shapes)) + chart;
  XlsBook book = XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(Workbook({{"S", sheet}}, ""))));
  XlsPalette palette(book);
  XlsBookColors::MarkFreeSlots(book, palette);
  // No slot is free, so a new colour takes its nearest entry.
  EXPECT_NE(palette.At(XlsBookColors::Index(palette, "FF123456")), 0x123456u);
}

// A custom gridline colour (WINDOW2's icvHdr) and the indexed colours of
// an extended cell format (XFEXT: fill, border, text and gradient stops)
// are named as well: a new colour does not overwrite them.
TEST(XlsBookColorsTests, GridlineAndExtendedFormatColoursKeepTheirSlots) {
  // Chart lines name every index but 20, 40, 41, 50 and 51.
  std::string chart = Bof(0x0020) + Rec(0x1002, std::string(16, '\0'));
  for (std::uint16_t i = 8; i < 64; ++i)
    if (i != 20 && i != 40 && i != 41 && i != 50 && i != 51) chart += Rec(0x1007, std::string(10, '\0') + U16(i));
  chart += Eof();
  auto window2 = [](std::uint16_t flags, std::uint16_t icv) {
    return Rec(0x023E, U16(flags) + U16(0) + U16(0) + U16(icv) + std::string(10, '\0'));
  };
  auto colour = [](std::uint16_t type, std::uint16_t xclrType, std::uint32_t value) {
    return U16(type) + U16(20) + U16(xclrType) + U16(0) + U32(value) + std::string(8, '\0');
  };
  std::string gradient = U16(6) + U16(4 + 48 + 2 * 22) + std::string(44, '\0') + U32(2);
  gradient += U16(1) + U32(51) + std::string(16, '\0');        // indexed
  gradient += U16(2) + U32(0x00FF00) + std::string(16, '\0');  // RGB: names nothing
  const std::string ext = colour(4, 1, 40) + colour(13, 1, 41) + colour(7, 2, 0x123456) + gradient;
  const std::string xfExt = Rec(0x087D, U16(0x087D) + std::string(10, '\0') + U16(0) + U16(0) + U16(0) + U16(4) + ext);
  // Sheet T's gridlines take the default colour: its icvHdr (50) names nothing.
  const std::string stream = Workbook({{"S", chart + window2(0x0696, 20)}, {"T", window2(0x0696 | 0x0020, 50)}}, xfExt);
  XlsBook book = XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(stream)));
  XlsPalette palette(book);
  XlsBookColors::MarkFreeSlots(book, palette);
  EXPECT_EQ(XlsBookColors::Index(palette, "FF123456"), 50);  // the one slot nothing names
  const XlsPalette standard(book);
  for (std::uint16_t kept : {20, 40, 41, 51}) EXPECT_EQ(palette.At(kept), standard.At(kept)) << kept;
  EXPECT_NE(palette.At(XlsBookColors::Index(palette, "FF654321")), 0x654321u);  // none left: the nearest
}

}  // namespace
}  // namespace Ruvex::Excel
