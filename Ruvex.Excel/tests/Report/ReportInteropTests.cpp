// Reports read back by other spreadsheet software: LibreOffice must convert
// them to CSV and PDF, and openpyxl must read the cells, formats, links,
// panes, outline levels, filters and sheet names (scripts/setup installs
// both).

#include <gtest/gtest.h>

#include "Ruvex.Excel/tests/Report/ReportFixtures.h"
#include "Ruvex.Excel/tests/Report/ReportTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {
namespace {

using namespace std::chrono;
using Testing::TempFolder;

// The tests check the b4kz ending and links below this path, such as /A/【A3】sub, as text; the
// directory need not exist.
constexpr std::string_view kInteropWorkDir = "/results/20260101-123400-000-b4kz";

// Every feature of the writer on two sheets.
ReportWorkbook SampleWorkbook() {
  // A new workbook already holds one sheet, so AddSheet is needed for the second one only.
  ReportWorkbook wb;
  ReportSheet& index = wb.Sheets()[0];
  index.Name = "Index";
  // Two frozen rows put the split at A3, which is how openpyxl reports it.
  index.FrozenRows = 2;
  index.AutoFilter = "B2:D3";
  index.MergedCells = std::vector<std::string>{"E1:F1"};
  index.FitToPage = true;
  index.Scale = 56;
  // The second entry runs to 16384, the last column a sheet can have, so the two entries cover the
  // full width.
  index.Columns = std::make_shared<const std::vector<ReportColumn>>(
      std::vector<ReportColumn>{{1, 1, 2.58203125, false, {}}, {2, 16384, 20.58203125, false, {}}});
  // Columns count from 0 in the row calls: the date lands in B1 and the link in E1, the first cell
  // of the merged range.
  index.AddRow()
      .DateTime(1, local_days{2026y / 1 / 1} + 12h, CellFormat::Parse("bold numFmt=yyyy/m/d\\ \\ h:mm"))
      .Link(4, "home", "https://example.com/", CellFormat::Parse("underline color=theme10"));
  index.AddRow().Text(1, "Head", CellFormat::Parse("bold color=theme0 fill=theme9~-0.5 left=double:theme0"));
  // Outline level 1 on the third row. Its last text gathers the hard cases: an encoded-character
  // pattern, markup characters, an emoji of four bytes and a control character that XML cannot
  // carry. That character is dropped, leaving the space before it at the end.
  index.AddRow(1)
      .Number(1, 7, CellFormat::Parse("horizontal=right"))
      .LinkInternal(2, "to book", ReportWorkbook::SheetLocation("it's [1]", "A1"), CellFormat::Parse("underline"))
      .Text(3, "_x0041_ & <tag> \xF0\x9F\x98\x80 \x01", CellFormat::Parse("numFmt=@"));

  // The brackets are not allowed in sheet names, so readers see "it's 1". The link above was made
  // before this sheet existed, so SheetLocation has to arrive at the same name by itself, with the
  // apostrophe doubled: 'it''s 1'!A1.
  ReportSheet& book = wb.AddSheet("it's [1]");
  book.AddRow().LinkInternal(2, "back", ReportWorkbook::SheetLocation("Index", "A3"), CellFormat::Parse("underline"));
  // Striking 1-3 splits the text into the runs a, bc and def; both readers must still return
  // abcdef in one piece.
  book.AddRow().Text(3, "abcdef", CellFormat::Parse("fill=theme9~0.8 wrapText=1"), "1-3");
  return wb;
}

class ReportInteropTest : public ::testing::Test {
 protected:
  // Runs once for the suite, so both tests read the same four saved files. The static folder has
  // to stay alive until the suite is torn down.
  static void SetUpTestSuite() {
    Localization::Loc::SetLanguage("en");
    folder_ = new TempFolder;
    files_ = {*folder_ / "sample.xlsx", *folder_ / "book.xlsx", *folder_ / "folder.xlsx", *folder_ / "tree.xlsx"};
    SampleWorkbook().Save(files_[0]);
    const auto book = Testing::CompareFixtureBooks("book_a.xlsx", "book_b.xlsx");
    BookReportBuilder::Build(*book, Testing::ReportFixture("book_a.xlsx"), Testing::ReportFixture("book_b.xlsx"),
                             kInteropWorkDir, Testing::kFixtureTime)
        .Save(files_[1]);
    // The order of files_ is fixed by position: the folder report goes to 2 and the tree report to
    // 3.
    for (const bool tree : {false, true}) {
      TreeReportBuilder::Build(Testing::FixtureTreeEntries(std::string(kInteropWorkDir), tree),
                               {.TopA = Testing::ReportFixture("tree_a"),
                                .TopB = Testing::ReportFixture("tree_b"),
                                .WorkDir = std::string(kInteropWorkDir),
                                .Time = Testing::kFixtureTime,
                                .Tree = tree})
          .Save(files_[tree ? 3 : 2]);
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // A file that was not written reads as an empty string, so the searches in it fail instead of
  // the reading.
  static std::string Csv(const std::string& name) { return Testing::ReadText((folder_->path / name).string()); }

  static TempFolder* folder_;
  static std::vector<std::string> files_;
};

TempFolder* ReportInteropTest::folder_ = nullptr;
std::vector<std::string> ReportInteropTest::files_;

TEST_F(ReportInteropTest, LibreOfficeConvertsEveryReportToCsvAndPdf) {
  // A missing tool fails the test; it is not skipped.
  ASSERT_TRUE(Testing::HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  for (const std::string format : {"csv", "pdf"}) {
    const auto rc = Testing::LibreOfficeConvert(files_, format, folder_->path);
    // No value means the converter did not start, ran past the limit or did not exit normally.
    // This has to be settled before the exit code is read.
    ASSERT_TRUE(rc.has_value()) << format;
    ASSERT_EQ(*rc, 0) << Testing::ReadText((folder_->path / ("convert-" + format + ".log")).string());
  }
  for (const char* pdf : {"sample.pdf", "book.pdf", "folder.pdf", "tree.pdf"}) {
    // The size only tells a real document from a nearly empty one. A PDF that is missing makes
    // file_size throw, which fails the test too.
    EXPECT_GT(std::filesystem::file_size(folder_->path / pdf), 1000u) << pdf;
  }
  const std::string index = Csv("sample-Index.csv");
  // The comma ends the cell right after the space, which shows that the control character is gone.
  // The pattern is back as typed, so the protecting escape was decoded.
  EXPECT_NE(index.find("_x0041_ & <tag> \xF0\x9F\x98\x80 ,"), std::string::npos) << index;
  EXPECT_NE(index.find("2026/1/1  12:00"), std::string::npos) << index;
  EXPECT_NE(Csv("sample-it's 1.csv").find("abcdef"), std::string::npos);

  const std::string book = Csv("book-result.csv");
  // With the comma this matches A's cell alone; in B's cell an emoji follows "typed".
  EXPECT_NE(book.find("_x0041_ stays as typed,"), std::string::npos) << book;
  EXPECT_NE(book.find("checked twice"), std::string::npos) << book;
  EXPECT_NE(book.find("2026/1/1  12:34"), std::string::npos) << book;
  EXPECT_NE(Csv("tree-Index.csv").find("tree_b/only b"), std::string::npos);
  EXPECT_NE(Csv("tree-1-1.csv").find("Back to list"), std::string::npos);
  EXPECT_NE(Csv("folder-1.csv").find("changed.xlsx"), std::string::npos);
}

TEST_F(ReportInteropTest, OpenpyxlReadsCellsLinksPanesOutlinesFiltersAndNames) {
  ASSERT_TRUE(Testing::HasOpenpyxl((folder_->path / "probe.txt").string()))
      << "python3-openpyxl is not installed: run scripts/setup";
  const auto dump = Testing::OpenpyxlDump(files_, folder_->path);
  ASSERT_TRUE(dump.has_value()) << Testing::ReadText((folder_->path / "dump.txt").string());
  // Cuts out the lines from one file's heading up to the next "file|", or to the end for the last
  // file. That text must therefore not occur inside other lines. For a name that is not in the
  // dump substr throws, which fails the test.
  const auto section = [&](const std::string& file) {
    const auto from = dump->find("file|" + file + "\n");
    const auto to = dump->find("file|", from + 1);
    return dump->substr(from, to == std::string::npos ? std::string::npos : to - from);
  };
  const std::string fixtureA = Testing::ReportFixture("tree_a");
  // Facts to be found in each file's section, in no particular order; further facts in the dump do
  // no harm. Links carry the external target first and the internal location second, so one of the
  // two is empty.
  const struct {
    const char* file;
    std::vector<std::string> lines;
  } expected[] = {
      {"sample.xlsx",
       {"sheet|Index", "sheet|it's 1", "freeze|Index|A3", "filter|Index|B2:D3", "merged|Index|E1:F1",
        "outline|Index|3|1", "cell|Index!B1|datetime.datetime(2026, 1, 1, 12, 0)|yyyy/m/d\\ \\ h:mm|1",
        "link|Index!E1|https://example.com/|", "cell|Index!B2|Head|General|1", "cell|Index!B3|7|General|0",
        "link|Index!C3||'it''s 1'!A1",
        // openpyxl hands inline strings over undecoded, so it shows the
        // protecting escape that spreadsheet applications remove.
        "cell|Index!D3|_x005F_x0041_ & <tag> \xF0\x9F\x98\x80 |@|0", "link|it's 1!C1||'Index'!A3",
        "cell|it's 1!D2|abcdef|General|0"}},
      {"book.xlsx",
       {"sheet|result", "freeze|result|A7", "filter|result|B6:G25", "outline|result|2|1", "outline|result|9|1",
        "cell|result!D1|datetime.datetime(2026, 1, 1, 12, 34)|yyyy/m/d\\ \\ h:mm|1",
        "cell|result!G1|Compared with Ruvex|General|1", "link|result!G1|https://" RUVEX_PRODUCT_HOST "/|",
        "cell|result!D2|b4kz|@|0", "link|result!D4|" + Testing::ReportFixture("book_a.xlsx") + "|",
        "cell|result!B7|1|General|0", "cell|result!C7|【A】|@|1", "cell|result!D20|Notes|@|1",
        "cell|result!F20|notes|@|1"}},
      {"folder.xlsx",
       {"sheet|Index", "sheet|1", "freeze|Index|A8", "filter|Index|B7:L10", "merged|Index|E1:F1", "outline|Index|5|1",
        "outline|Index|9|1", "cell|Index!D8|tree_a|@|0", "cell|Index!G9|differs|@|0", "link|Index!G9||'1'!A1",
        "link|Index!E4|" + fixtureA + "|", "link|1!C1||'Index'!A9", "freeze|1|A8", "filter|1|B7:G11"}},
      {"tree.xlsx",
       {"sheet|Index", "sheet|1-1", "cell|Index!C8|【A1】|@|0", "cell|Index!I11|tree_b/only b|@|0",
        "cell|Index!F12|(no folder)|@|0", "cell|Index!G13|differs|@|0", "link|Index!G9||'1-1'!A1",
        "link|Index!C13|" + std::string(kInteropWorkDir) + "/A/【A3】sub|", "outline|Index|15|1",
        "filter|Index|B7:L15"}},
  };
  for (const auto& file : expected) {
    const std::string text = section(file.file);
    for (const std::string& line : file.lines) {
      // The line break makes the end of the fact count: without it "sheet|1" would also be found
      // in "sheet|1-1".
      EXPECT_NE(text.find(line + "\n"), std::string::npos) << file.file << ": " << line << " in\n" << text;
    }
  }
}

}  // namespace
}  // namespace Ruvex::Excel::Report
