// The legend of painted legacy copies: a shape group with the legend's boxes
// and texts, anchored to cells, added to a sheet's drawing or to a new one
// (with a new drawing group in a book that had none). LibreOffice converts
// the copies to .xlsx and to PDF, in Japanese, English and Chinese; the PDF
// page is rendered and saved for a look at the swatches.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsLegendPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"
#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;
using Localization::Loc;

class XlsLegendPainterTests : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Loc::Language(); }
  void TearDown() override { Loc::SetLanguage(saved_); }
  std::string saved_;
};

TEST_F(XlsLegendPainterTests, DrawingGroupGoesAfterCountryOrBeforeSst) {
  using Xls::XlsRawRecord;
  auto r = [](std::uint16_t sid) { return XlsRawRecord{sid, ""}; };
  EXPECT_EQ(XlsLegendPainter::DrawingGroupPosition({r(0x0809), r(0x0085), r(0x008C), r(0x00FC), r(0x000A)}), 3u);
  EXPECT_EQ(XlsLegendPainter::DrawingGroupPosition({r(0x0809), r(0x008C), r(0x0085), r(0x00FC), r(0x000A)}), 3u);
  EXPECT_EQ(XlsLegendPainter::DrawingGroupPosition({r(0x0809), r(0x008C), r(0x0085), r(0x000A)}), 3u);
}

// Column widths in pixels as Excel draws them: a column of the default
// width is that many digits and 5 pixels wide; any other width rounds up
// from half a digit, trunc((trunc(128 / digit) + width) / 256 * digit).
TEST_F(XlsLegendPainterTests, ColumnPixelsFollowExcelsRounding) {
  using namespace Xls::Testing;
  auto colInfo = [](std::uint16_t first, std::uint16_t last, std::uint16_t width, bool hidden) {
    return Rec(0x007D, U16(first) + U16(last) + U16(width) + U16(15) + U16(hidden ? 1 : 0) + U16(0));
  };
  const std::string sheet = Rec(0x0055, U16(8)) + colInfo(0, 0, 2048, false) + colInfo(1, 1, 55, false) +
                            colInfo(2, 2, 3000, true) + colInfo(3, 3, 3000, false);
  const std::string standard = Rec(0x0055, U16(8)) + Rec(0x0099, U16(2340));
  TempFolder folder;
  auto src = WorkbookCrypto::TryOpenLegacyXls(
      folder.File("widths.xls", XlsFile(Workbook({{"S", sheet}, {"T", standard}}))), std::nullopt);
  ASSERT_TRUE(src);
  Xls::XlsBook book = Xls::XlsBook::Read(src->Plain());
  struct Case {
    std::size_t sheet;
    std::uint16_t column;
    int digit;
    double pixels;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 7, 61},     // 8 characters, the default: 8 x 7 + 5
                                         {0, 1, 7, 1},      // 55/256 of a digit: under half, so 1 (not 2)
                                         {0, 2, 7, 0},      // hidden
                                         {0, 3, 7, 82},     // trunc((18 + 3000) / 256 x 7)
                                         {0, 4, 7, 61},     // no COLINFO: the default width
                                         {0, 3, 8, 94},     // trunc((16 + 3000) / 256 x 8)
                                         {1, 0, 7, 64}}) {  // the standard width 2340 is not the default
    SCOPED_TRACE(std::to_string(c.sheet) + "/" + std::to_string(c.column) + "/" + std::to_string(c.digit));
    EXPECT_EQ(XlsLegendPainter::ColumnPixels(book, c.sheet, c.column, c.digit), c.pixels);
  }
  // The legend's left edge, 8 points in, lies in the 61-pixel (45.75-point) column 0.
  EXPECT_EQ(XlsLegendPainter::ColumnAt(book, 0, 8, 7), (XlsLegendPainter::CellOffset{0, 179}));
}

TEST_F(XlsLegendPainterTests, LegendIsDrawnInEveryLanguage) {
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  struct Case {
    const char* Fixture;
    const char* Sheet;
    const char* Language;
  };
  // legacy_xlwt.xls has no drawing at all; legacy_drawing.xls one that goes on after a chart.
  for (const Case& c : {Case{"legacy_xlwt.xls", "Data", "ja"}, Case{"legacy_drawing.xls", "Shapes", "en"},
                        Case{"legacy_twin.xls", "Values", "zh"}}) {
    SCOPED_TRACE(c.Fixture);
    Loc::SetLanguage(c.Language);
    TempFolder folder;
    auto plan = std::make_shared<SheetPaintPlan>();
    plan->Legend = PaintLegend::TwoWay(Core::Common::Side::A, true);
    plan->HasDiff = true;
    auto src = WorkbookCrypto::TryOpenLegacyXls(Excel::Testing::Fixture(c.Fixture), std::nullopt);
    ASSERT_TRUE(src);
    const XlsPainter::Copy copy = XlsPainter::Paint(*src, {PlansOf({{c.Sheet, plan}}), PaintColors::Default(),
                                                           PaintViewSpec::Default(), PaintRevealSpec::None(), true});
    for (const auto& item : *copy.Outcome.Unpainted) EXPECT_NE(item.Name, "Log.UnpaintedItem.Legend");
    const std::string painted = (folder.path / "painted.xls").string();
    XlsPainter::Save(copy.Bytes, painted);

    const std::string profile = "file://" + (folder.path / "profile").string();
    for (const char* format : {"xlsx", "pdf"}) {
      auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                   format, "--outdir", folder.path.string(), painted},
                                  folder.path / "soffice.log");
      ASSERT_TRUE(converted);
      ASSERT_EQ(converted->ExitCode, 0) << converted->Output;
    }
    const PackageParts parts = ReadPackage((folder.path / "painted.xlsx").string());
    std::string drawings;
    for (const auto& [name, bytes] : parts.Parts)
      if (name.starts_with("xl/drawings/drawing")) drawings += bytes;
    EXPECT_NE(drawings.find(Loc::Get("Legend.GroupName")), std::string::npos) << drawings;
    EXPECT_NE(drawings.find(Loc::Get("Legend.Title")), std::string::npos);
    EXPECT_NE(drawings.find(Loc::Get("Legend.Unknown")), std::string::npos);
    EXPECT_NE(drawings.find("<xdr:grpSp>"), std::string::npos);

    // The first page, rendered for a look at the legend's swatches.
    const std::filesystem::path shots = std::filesystem::path(RUVEX_SOURCE_DIR) / "build" / "screenshots";
    std::filesystem::create_directories(shots);
    auto rendered = RunProgram(
        {"/usr/bin/pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", (folder.path / "painted.pdf").string(),
         (shots / (std::string("xls-legend-") + c.Language)).string()},
        folder.path / "pdftoppm.log");
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->ExitCode, 0) << rendered->Output;
  }
}

TEST_F(XlsLegendPainterTests, DotPatternIsAddedOnceAndCountedPerUse) {
  std::ifstream in(Excel::Testing::Fixture("legacy_twin.xls"), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto cfb = Formats::CompoundFile::Read(bytes.str());
  Xls::XlsBook book = Xls::XlsBook::Read(*cfb);
  XlsLegendPainter::BookState state;
  const auto index = [](const std::string&) { return std::uint16_t{8}; };
  for (const char* sheet : {"Values", "Formulas"})
    XlsLegendPainter::Add(book, *book.SheetIndex(sheet), PaintLegend::TwoWay(Core::Common::Side::A, true),
                          PaintColors::Default(), index, state);
  EXPECT_EQ(state.PatternPicture, 1u);
  std::string group;
  for (std::size_t i = 0; i < book.Globals().size(); ++i)
    if (book.Globals()[i].Sid == 0x00EB)
      for (std::size_t j = i; j < book.Globals().size() && (j == i || book.Globals()[j].Sid == 0x003C); ++j)
        group += book.Globals()[j].Body;
  const auto stream = Xls::Escher::EscherStream::Parse(group);
  ASSERT_FALSE(stream.Records.empty());
  const Xls::Escher::EscherRecord* store = stream.Records.front().FirstChild(0xF001);
  ASSERT_TRUE(store);
  ASSERT_EQ(store->Children.size(), 1u);
  EXPECT_EQ(Formats::LoadU32(store->Children[0].Data, 24), 2u);  // one dotted box on each sheet
}

}  // namespace
}  // namespace Ruvex::Excel
