// Charts of painted legacy copies: unchanged series turn grey, a changed one
// keeps the changed-series colour, LibreOffice converts the copy; charts that
// cannot be rewritten safely stay as they were and are listed.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsChartPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;
using Core::Comparison::ChartItemKind;

// Checks the two building blocks the painter writes with: the checksum, where empty input gives
// zero, and the label record, which carries over the template's leading fields and replaces its
// text.
TEST(XlsChartPainterTests, ChecksumAndLabelsFollowTheFormat) {
  EXPECT_EQ(XlsChartPainter::Crc("123456789"), 0xBD0BE338u);
  EXPECT_EQ(XlsChartPainter::Crc(""), 0u);
  const std::string sst("\x01\x00\x02\x00\x0F\x00\x07\x00\x00\x00", 10);
  // The first six template bytes stay, then come the character count, a width flag and the text.
  // Four UTF-8 bytes become three characters, so the count is 3, the flag 0 and the body 6 + 2 + 1
  // + 3 = 12 bytes. The literal is split before Ab because those letters would otherwise be read
  // as part of the hex escape.
  EXPECT_EQ(XlsChartPainter::LabelBody(sst, "Ab\xC3\xA9"), std::string("\x01\x00\x02\x00\x0F\x00\x03\x00\x00"
                                                                       "Ab\xE9",
                                                                       12));
  // A character that does not fit one byte switches the flag to 1 and is stored as UTF-16, low
  // byte first: U+65E5 becomes E5 65.
  EXPECT_EQ(XlsChartPainter::LabelBody(sst, "\xE6\x97\xA5"),
            std::string("\x01\x00\x02\x00\x0F\x00\x01\x00\x01\xE5\x65", 11));
}

// The first chart opens a block with 0x1033 and reaches its EOF without the closing 0x1034. The
// second has no blocks and is therefore balanced.
TEST(XlsChartPainterTests, UnbalancedChartStaysAsItWas) {
  using Xls::XlsRawRecord;
  const XlsChartPainter::Colors colors{{"FF0000", 10},
                                       {"FF8080", 11},
                                       {"FF9900", 12},
                                       {"808080", 23},
                                       {"000000", 8},
                                       {"FFFFFF", 9},
                                       [](std::string_view) {
                                         // Gives black for whatever colour is asked, so these
                                         // tests do not depend on a palette lookup.
                                         return XlsChartPainter::Pair{"000000", 8};
                                       }};
  // The third and fourth bytes, 20 00, mark the substream as a chart. Both charts are nested
  // between the BOF and EOF of the sheet.
  const std::string chartBof = std::string("\x00\x06\x20\x00", 4) + std::string(12, '\0');
  std::vector<XlsRawRecord> sheet{{Xls::Sid::Bof, std::string(16, '\0')},
                                  {Xls::Sid::Bof, chartBof},
                                  {0x1002, std::string(16, '\0')},
                                  {0x1033, ""},
                                  {Xls::Sid::Eof, ""},
                                  {Xls::Sid::Bof, chartBof},
                                  {0x1002, std::string(16, '\0')},
                                  {Xls::Sid::Eof, ""},
                                  {Xls::Sid::Eof, ""}};
  const auto before = sheet;
  // The result lists charts left alone by zero-based position, so {0} names the first and the
  // balanced second one is absent. The null argument means there are no paints for this sheet.
  EXPECT_EQ(XlsChartPainter::CleanAndPaint(sheet, nullptr, colors, {}), std::vector<int>{0});
  EXPECT_EQ(sheet.size(), before.size());
}

TEST(XlsChartPainterTests, ChangedSeriesKeepsItsColourAndOthersTurnGrey) {
  const std::string source = Excel::Testing::Fixture("legacy_charts.xls");
  TempFolder folder;
  ChartPaint chart;
  // The key is the position of the series: the first is marked as changed, and a series without an
  // entry counts as unchanged.
  chart.Series = ReadOnlyMap<int, ChartItemKind>({{0, ChartItemKind::SeriesChanged}});
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->ChartPaints = ReadOnlyMap<int, ChartPaint>({{0, chart}});
  plan->HasDiff = true;
  auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
  ASSERT_TRUE(src);
  const XlsPainter::Copy copy = XlsPainter::Paint(*src, {PlansOf({{"Data", plan}}), PaintColors::Default(),
                                                         PaintViewSpec::Default(), PaintRevealSpec::None(), false});
  // A chart the painter had to leave alone would be listed here, and the colour checks below would
  // then have nothing to find.
  for (const auto& item : *copy.Outcome.Unpainted) EXPECT_NE(item.Name, "Log.UnpaintedItem.Chart");
  const std::string painted = (folder.path / "painted.xls").string();
  XlsPainter::Save(copy.Bytes, painted);

  // A missing LibreOffice fails the test rather than skipping it.
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  // A profile of its own keeps the conversion apart from a LibreOffice that is already running and
  // from the user's settings. The path is absolute, so its leading slash completes the file URL.
  const std::string profile = "file://" + (folder.path / "profile").string();
  for (const char* format : {"xlsx", "pdf"}) {
    auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                 format, "--outdir", folder.path.string(), painted},
                                folder.path / "soffice.log");
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->ExitCode, 0) << converted->Output;
  }
  EXPECT_TRUE(std::filesystem::exists(folder.path / "painted.pdf"));
  const PackageParts parts = ReadPackage((folder.path / "painted.xlsx").string());
  auto chart1 = parts.Parts.find("xl/charts/chart1.xml");
  ASSERT_NE(chart1, parts.Parts.end());
  const std::string& xml = chart1->second;
  // Splits the XML at the second series. If there were no series at all, the inner search would
  // give npos, adding 1 would wrap to 0, and the outer search would fail as well, so the assertion
  // below covers both cases.
  const std::size_t second = xml.find("<c:ser>", xml.find("<c:ser>") + 1);
  ASSERT_NE(second, std::string::npos);
  // Everything before the split must contain the changed-series orange, and the part from the
  // second series on must contain the grey.
  EXPECT_NE(xml.substr(0, second).find("ff9900"), std::string::npos) << xml;
  EXPECT_NE(xml.substr(second).find("808080"), std::string::npos) << xml;
}

TEST(XlsChartPainterTests, ChartAreaShapePropertiesAreFilledAndChecksummed) {
  using Xls::XlsRawRecord;
  const XlsChartPainter::Colors colors{{"FFFF00", 13},
                                       {"FF8080", 11},
                                       {"FF9900", 12},
                                       {"808080", 23},
                                       {"000000", 8},
                                       {"FFFFFF", 9},
                                       [](std::string_view) {
                                         return XlsChartPainter::Pair{"000000", 8};
                                       }};
  const std::string xml =
      "<?xml version=\"1.0\"?><c:spPr xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:solidFill><a:srgbClr "
      "val=\"123456\"/></a:solidFill></c:spPr>";
  // The record body starts with 24 bytes: the checksum is at offset 16 and the text length at 20.
  // The XML is shorter than 256 bytes, so setting the lowest length byte is enough.
  std::string stream(24, '\0');
  stream[20] = static_cast<char>(xml.size());
  stream += xml;
  // Laid out as colour, line style, weight, flags and colour index. The distinct bytes 11 22 33
  // make the colour easy to recognise in the checksum input below.
  const std::string line("\x11\x22\x33\x00\x00\x00\x00\x00\x01\x00\x08\x00", 12);
  const std::string area(16, '\0');
  // A frame block holds the line, the area and the shape properties that belong to them, and each
  // 0x1033 has its 0x1034. The results are read back at indexes 5 and 6, so painting must keep
  // these records in place.
  const std::vector<XlsRawRecord> chart{{0x1002, std::string(16, '\0')},
                                        {0x1033, ""},
                                        {0x1032, std::string(4, '\0')},
                                        {0x1033, ""},
                                        {0x1007, line},
                                        {0x100A, area},
                                        {0x08A4, stream},
                                        {0x1034, ""},
                                        {0x1034, ""}};
  ChartPaint paint;  // a changed chart: its area takes the difference colour
  auto painted = XlsChartPainter::PaintChart(chart, &paint, colors, {});
  ASSERT_TRUE(painted);
  const std::string& out = (*painted)[6].Body;
  const std::string text = out.substr(24);
  // The rewritten text gets a longer XML declaration, so the stored length has to follow it.
  EXPECT_EQ(text.size(), Formats::LoadU32(out, 20));
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<c:spPr")) << text;
  // DrawingML counts alpha in thousandths of a percent, so 30000 is 30 percent opacity.
  EXPECT_NE(text.find("<a:srgbClr val=\"FFFF00\"><a:alpha val=\"30000\"/>"), std::string::npos) << text;
  // The checksum over the frame's line (icv, lns, we + 1, fAuto, rgb) and its cleared area (rgbs and fls).
  const std::string& area2 = (*painted)[5].Body;
  // Index 8, style 0, weight 0 + 1, the automatic flag 1, then the four colour bytes, all taken
  // from the line record above. The first nine area bytes follow: two four-byte colours and the
  // low byte of the pattern.
  std::string input{'\x08', '\x00', '\x01', '\x01', '\x11', '\x22', '\x33', '\x00'};
  input += area2.substr(0, 9);
  EXPECT_EQ(Formats::LoadU32(out, 16), XlsChartPainter::Crc(input));
  EXPECT_EQ(Formats::LoadU16(area2, 8), 1);  // solid
}

}  // namespace
}  // namespace Ruvex::Excel
