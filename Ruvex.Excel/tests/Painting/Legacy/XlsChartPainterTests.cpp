// Charts of painted legacy copies: unchanged series turn grey, a changed one
// keeps the changed-series colour, LibreOffice converts the copy; charts that
// cannot be rewritten safely stay as they were and are listed.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Painting/Legacy/XlsChartPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;
using Core::Comparison::ChartItemKind;

TEST(XlsChartPainterTests, ChecksumAndLabelsFollowTheFormat) {
  EXPECT_EQ(XlsChartPainter::Crc("123456789"), 0xBD0BE338u);
  EXPECT_EQ(XlsChartPainter::Crc(""), 0u);
  const std::string sst("\x01\x00\x02\x00\x0F\x00\x07\x00\x00\x00", 10);
  EXPECT_EQ(XlsChartPainter::LabelBody(sst, "Ab\xC3\xA9"), std::string("\x01\x00\x02\x00\x0F\x00\x03\x00\x00"
                                                                       "Ab\xE9",
                                                                       12));
  EXPECT_EQ(XlsChartPainter::LabelBody(sst, "\xE6\x97\xA5"),
            std::string("\x01\x00\x02\x00\x0F\x00\x01\x00\x01\xE5\x65", 11));
}

TEST(XlsChartPainterTests, UnbalancedChartStaysAsItWas) {
  using Xls::XlsRawRecord;
  const XlsChartPainter::Colors colors{{"FF0000", 10},
                                       {"FF8080", 11},
                                       {"FF9900", 12},
                                       {"808080", 23},
                                       {"000000", 8},
                                       {"FFFFFF", 9},
                                       [](std::string_view) {
                                         return XlsChartPainter::Pair{"000000", 8};
                                       }};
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
  EXPECT_EQ(XlsChartPainter::CleanAndPaint(sheet, nullptr, colors, {}), std::vector<int>{0});
  EXPECT_EQ(sheet.size(), before.size());
}

TEST(XlsChartPainterTests, ChangedSeriesKeepsItsColourAndOthersTurnGrey) {
  const std::string source = Excel::Testing::Fixture("legacy_charts.xls");
  TempFolder folder;
  ChartPaint chart;
  chart.Series = ReadOnlyMap<int, ChartItemKind>({{0, ChartItemKind::SeriesChanged}});
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->ChartPaints = ReadOnlyMap<int, ChartPaint>({{0, chart}});
  plan->HasDiff = true;
  auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
  ASSERT_TRUE(src);
  const XlsPainter::Copy copy = XlsPainter::Paint(*src, {PlansOf({{"Data", plan}}), PaintColors::Default(),
                                                         PaintViewSpec::Default(), PaintRevealSpec::None(), false});
  for (const auto& item : *copy.Outcome.Unpainted) EXPECT_NE(item.Name, "Log.UnpaintedItem.Chart");
  const std::string painted = (folder.path / "painted.xls").string();
  XlsPainter::Save(copy.Bytes, painted);

  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  const std::string profile = "file://" + (folder.path / "profile").string();
  auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                               "xlsx", "--outdir", folder.path.string(), painted},
                              folder.path / "soffice.log");
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->ExitCode, 0) << converted->Output;
  const PackageParts parts = ReadPackage((folder.path / "painted.xlsx").string());
  auto chart1 = parts.Parts.find("xl/charts/chart1.xml");
  ASSERT_NE(chart1, parts.Parts.end());
  const std::string& xml = chart1->second;
  const std::size_t second = xml.find("<c:ser>", xml.find("<c:ser>") + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(xml.substr(0, second).find("ff9900"), std::string::npos) << xml;
  EXPECT_NE(xml.substr(second).find("808080"), std::string::npos) << xml;
}

}  // namespace
}  // namespace Ruvex::Excel
