// Reports read back by other spreadsheet software: LibreOffice must convert
// them to CSV and PDF, and openpyxl must read the cells, formats, links, panes,
// outline levels, filters and sheet names. Skipped where the tools are absent.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Report/ReportWorkbook.h"
#include "ReportTestSupport.h"

namespace Ruvex::Excel::Report {
namespace {

using namespace std::chrono;
using Testing::TempFolder;

ReportWorkbook SampleWorkbook() {
  ReportWorkbook wb;
  ReportSheet& index = wb.Sheets()[0];
  index.Name = "Index";
  index.FrozenRows = 2;
  index.AutoFilter = "B2:D3";
  index.MergedCells = std::vector<std::string>{"E1:F1"};
  index.FitToPage = true;
  index.Scale = 56;
  index.Columns = std::make_shared<const std::vector<ReportColumn>>(
      std::vector<ReportColumn>{{1, 1, 2.58203125, false, {}}, {2, 16384, 20.58203125, false, {}}});
  index.AddRow()
      .DateTime(1, local_days{2026y / 1 / 1} + 12h, CellFormat::Parse("bold numFmt=yyyy/m/d\\ \\ h:mm"))
      .Link(4, "home", "https://example.com/", CellFormat::Parse("underline color=theme10"));
  index.AddRow().Text(1, "Head", CellFormat::Parse("bold color=theme0 fill=theme9~-0.5 left=double:theme0"));
  index.AddRow(1)
      .Number(1, 7, CellFormat::Parse("horizontal=right"))
      .LinkInternal(2, "to book", ReportWorkbook::SheetLocation("it's [1]", "A1"), CellFormat::Parse("underline"))
      .Text(3, "_x0041_ & <tag> \xF0\x9F\x98\x80 \x01", CellFormat::Parse("numFmt=@"));

  ReportSheet& book = wb.AddSheet("it's [1]");
  book.AddRow().LinkInternal(2, "back", ReportWorkbook::SheetLocation("Index", "A3"), CellFormat::Parse("underline"));
  book.AddRow().Text(3, "abcdef", CellFormat::Parse("fill=theme9~0.8 wrapText=1"), "1-3");
  return wb;
}

class ReportInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_ / "report.xlsx";
    SampleWorkbook().Save(path_);
  }
  TempFolder folder_;
  std::string path_;
};

TEST_F(ReportInteropTest, LibreOfficeConvertsToCsvAndPdf) {
  if (!Testing::HasLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  for (const std::string format : {"csv", "pdf"}) {
    const auto rc = Testing::LibreOfficeConvert(path_, format, folder_.path);
    ASSERT_TRUE(rc.has_value()) << format;
    EXPECT_EQ(*rc, 0) << Testing::ReadText((folder_.path / ("convert-" + format + ".log")).string());
  }
  EXPECT_GT(std::filesystem::file_size(folder_.path / "report.pdf"), 0u);
  const std::string index = Testing::ReadText((folder_.path / "report-Index.csv").string());
  EXPECT_NE(index.find("_x0041_ & <tag> \xF0\x9F\x98\x80 "), std::string::npos) << index;
  EXPECT_NE(index.find("2026/1/1  12:00"), std::string::npos) << index;
  const std::string book = Testing::ReadText((folder_.path / "report-it's 1.csv").string());
  EXPECT_NE(book.find("abcdef"), std::string::npos) << book;
}

TEST_F(ReportInteropTest, OpenpyxlReadsCellsLinksPanesOutlinesFiltersAndNames) {
  if (!Testing::HasOpenpyxl((folder_.path / "probe.txt").string())) GTEST_SKIP() << "openpyxl is not installed";
  const auto dump = Testing::OpenpyxlDump(path_, folder_.path);
  ASSERT_TRUE(dump.has_value()) << Testing::ReadText((folder_.path / "dump.txt").string());
  for (const char* line : {
           "sheet|Index\n",
           "sheet|it's 1\n",
           "freeze|Index|A3\n",
           "filter|Index|B2:D3\n",
           "merged|Index|E1:F1\n",
           "outline|Index|3|1\n",
           "cell|Index!B1|datetime.datetime(2026, 1, 1, 12, 0)|yyyy/m/d\\ \\ h:mm|1\n",
           "cell|Index!E1|home|General|0\n",
           "link|Index!E1|https://example.com/|\n",
           "cell|Index!B2|Head|General|1\n",
           "cell|Index!B3|7|General|0\n",
           "link|Index!C3||'it''s 1'!A1\n",
           // openpyxl hands inline strings over undecoded, so it shows the
           // protecting escape that spreadsheet applications remove.
           "cell|Index!D3|_x005F_x0041_ & <tag> \xF0\x9F\x98\x80 |@|0\n",
           "link|it's 1!C1||'Index'!A3\n",
           "cell|it's 1!D2|abcdef|General|0\n",
       }) {
    EXPECT_NE(dump->find(line), std::string::npos) << line << "in\n" << *dump;
  }
}

}  // namespace
}  // namespace Ruvex::Excel::Report
