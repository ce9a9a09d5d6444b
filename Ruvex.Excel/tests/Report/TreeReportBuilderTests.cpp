/*
 * Builds index workbooks from hand-made entries and checks the cells, links, formats and outline
 * levels that come out. The entries are a flat list in depth-first order, and an entry's depth
 * decides which folder it belongs to. Build turns them into an index sheet, with rows 1 to 7 as
 * head and titles, row 8 for the top folders and one row per entry from row 9 on. A differing pair
 * that carries a book comparison also gets a sheet of its own, linked both ways with its index
 * row. The last test checks the result words without building a workbook.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Excel/Report/TreeReportBuilder.h"
#include "Ruvex.Excel/tests/Report/ReportSheetReader.h"
#include "Ruvex.Excel/tests/Report/TreeReportEntries.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {
namespace {

using namespace std::chrono;
using namespace Core::Comparison;
using Testing::CellAt;
using Testing::DifferingBook;
using Testing::FileEntry;
using Testing::FolderEntry;
using Testing::OptText;
using Testing::RowText;
using Testing::TextAt;

// The part after the last dash, b4kz, is expected again as a cell of the sheet head.
constexpr std::string_view kTreeWorkDir = "/results/20260101-120000-000-b4kz";
// Noon makes the serial number end in exactly .5, so the expected cell text needs no rounding.
const LocalDateTime kTreeTime = local_days{2026y / 1 / 1} + 12h;

class TreeReportBuilderTest : public ::testing::Test {
 protected:
  // The expected words are English, and the language is set through a static call, so it is set
  // again before each test rather than relying on what ran earlier.
  void SetUp() override { Localization::Loc::SetLanguage("en"); }
};

TEST_F(TreeReportBuilderTest, EmptyEntriesGiveHeaderHeadAndRootRow) {
  ReportWorkbook wb = TreeReportBuilder::Build(
      {}, {.TopA = "/data/left/", .TopB = "/data/right", .WorkDir = std::string(kTreeWorkDir), .Time = kTreeTime});
  ASSERT_EQ(wb.Sheets().size(), 1u);
  const ReportSheet& s = wb.Sheets()[0];
  EXPECT_EQ(s.Name, "Index");
  ASSERT_EQ(s.Rows.size(), 8u);
  EXPECT_EQ(TextAt(s, 1, "D"), "Compared at:");
  // 2026-01-01 is day 46023 in spreadsheet date serials and noon adds half a day. The leading #
  // marks a number cell in the reader's text form.
  EXPECT_EQ(TextAt(s, 1, "E"), "#46023.5");
  EXPECT_EQ(CellAt(s, 1, "L")->ExternalTarget(), "https://" RUVEX_PRODUCT_HOST "/");
  EXPECT_EQ(TextAt(s, 2, "E"), "b4kz");
  // The head keeps the path as given, trailing slash included, while row 8 shows just the last
  // folder name, left.
  EXPECT_EQ(TextAt(s, 4, "E"), "/data/left/");
  EXPECT_EQ(TextAt(s, 5, "E"), "/data/right");
  // Sheet rows count from 1 and the vector from 0, so row r is Rows[r - 1].
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(s.Rows[static_cast<std::size_t>(r - 1)].OutlineLevel, 1);
  EXPECT_EQ(RowText(s, 6),
            "C: <blank> | D: <blank> | E: <blank> | F: <blank> | G: <blank> | H: <blank> | I: <blank> | "
            "J: <blank> | K: <blank>");
  EXPECT_TRUE(CellAt(s, 6, "E")->Format().Underline());
  EXPECT_EQ(CellAt(s, 6, "E")->Format().Bottom(), "thin:auto");
  EXPECT_EQ(RowText(s, 7),
            "C:  【A】  | D: <blank> | E: <blank> | F: <blank> | G: Result | H: 【B】 | I: <blank> | "
            "J: <blank> | K: <blank>");
  EXPECT_EQ(RowText(s, 8),
            "C: 【A】 | D: left | E: <blank> | F: <blank> | G: <blank> | H: 【B】 | I: right | J: <blank> | "
            "K: <blank> | L: <blank>");
  // Without an OutputA the top folder's link falls back to the work folder. The next test passes
  // OutputA and expects that path instead.
  EXPECT_EQ(CellAt(s, 8, "C")->ExternalTarget(), std::string(kTreeWorkDir));
  // The filter starts at the title row 7 and ends at the last row. With no entries that is row 8;
  // four entries move it to row 12.
  EXPECT_EQ(s.AutoFilter, "B7:L8");
  EXPECT_EQ(s.FrozenRows, 7);
  EXPECT_EQ(s.MergedCells, std::vector<std::string>{"E1:F1"});
  EXPECT_EQ(s.Scale, 56);
}

TEST_F(TreeReportBuilderTest, FolderComparisonRowsAndBookSheets) {
  // The file numbers skip 2, so marks and sheet names that were taken from the position in the
  // list would fail here: gone.xlsx is the third entry but has to show 【A-4】.
  const std::vector<TreeReportEntry> entries{
      FileEntry(0, "same.xlsx", "same.xlsx", TreeReportDiff::Same, "", 1),
      FileEntry(0, "changed.xlsx", "Changed.xlsx", TreeReportDiff::Different, "", 3, DifferingBook("S")),
      FileEntry(0, "gone.xlsx", std::nullopt, TreeReportDiff::OnlyA, "", 4),
      FileEntry(0, "bad.xlsx", "bad.xlsx", TreeReportDiff::Failed, "", 5, nullptr, "cannot read bad.xlsx"),
  };
  ReportWorkbook wb = TreeReportBuilder::Build(entries, {.TopA = "/data/left",
                                                         .TopB = "/data/right",
                                                         .WorkDir = std::string(kTreeWorkDir),
                                                         .Time = kTreeTime,
                                                         .OutputA = "/out/A",
                                                         .OutputB = "/out/B"});
  const ReportSheet& s = wb.Sheets()[0];
  // The top folder row sums up its direct files. One of them differs, so the row says so, even
  // though others are the same, one-sided or failed.
  EXPECT_EQ(RowText(s, 8),
            "C: 【A】 | D: left | E: <blank> | F: <blank> | G: differs | H: 【B】 | I: right | J: <blank> | "
            "K: <blank> | L: <blank>");
  EXPECT_EQ(CellAt(s, 8, "C")->ExternalTarget(), "/out/A");

  // An identical file has an empty result text, which the reader shows differently from the
  // <blank> of a cell without text, as in the top folder row of the empty report.
  EXPECT_EQ(RowText(s, 9),
            "C: 【A】 | D: left | E: 【A-1】 | F: same.xlsx | G:  | H: 【B】 | I: right | J: 【B-1】 | "
            "K: same.xlsx | L: ");
  EXPECT_EQ(s.Rows[8].OutlineLevel, 1);
  // The identical pair has no book sheet, so its result cell must not link anywhere inside the
  // workbook.
  EXPECT_FALSE(CellAt(s, 9, "G")->InternalTarget());
  EXPECT_EQ(CellAt(s, 9, "E")->ExternalTarget(), "/out/A/same.xlsx");

  // The two names differ in the case of one letter, which already counts as a name difference and
  // joins the content difference in one phrase.
  EXPECT_EQ(TextAt(s, 10, "G"), "content and name differ");
  // The book sheet is named after the file number, 3. With an empty DirId there is no folder part
  // in front of it.
  EXPECT_EQ(CellAt(s, 10, "G")->InternalTarget(), "'3'!A1");
  EXPECT_EQ(CellAt(s, 10, "G")->Format().Color(), "FF0000");
  EXPECT_TRUE(CellAt(s, 10, "G")->Format().Underline());
  EXPECT_EQ(CellAt(s, 10, "F")->Format().Color(), "FF0000");

  // A file missing on side B leaves that side's folder cells blank and puts (none) where its name
  // would be.
  EXPECT_EQ(RowText(s, 11),
            "C: 【A】 | D: left | E: 【A-4】 | F: gone.xlsx | G: A only | H: <blank> | I: <blank> | "
            "J: <blank> | K: (none) | L: ");
  // The question mark stands for a comparison that failed: the pair may differ, but nobody could
  // tell. The error text goes to column L.
  EXPECT_EQ(TextAt(s, 12, "G"), "differs?");
  EXPECT_EQ(TextAt(s, 12, "L"), "cannot read bad.xlsx");
  EXPECT_EQ(CellAt(s, 12, "L")->Format().Color(), "FF0000");
  EXPECT_EQ(s.AutoFilter, "B7:L12");

  // One book sheet, for the differing pair, linking back to its index row.
  ASSERT_EQ(wb.Sheets().size(), 2u);
  const ReportSheet& book = wb.Sheets()[1];
  EXPECT_EQ(book.Name, "3");
  // The link back names the index row. The pair is the second entry and entries start at row 9,
  // hence A10.
  EXPECT_EQ(CellAt(book, 1, "C")->InternalTarget(), "'Index'!A10");
  EXPECT_EQ(TextAt(book, 5, "D"), "/src/a/changed.xlsx");
  EXPECT_EQ(book.FrozenRows, 7);
}

TEST_F(TreeReportBuilderTest, TreeLevelsOnlyDirectFilesCount) {
  const std::vector<TreeReportEntry> entries{
      FileEntry(0, "top.xlsx", "top.xlsx", TreeReportDiff::Same, "1", 1),
      FolderEntry(0, "sub", "sub", "2"),
      FileEntry(1, "inner.xlsx", "inner.xlsx", TreeReportDiff::Same, "2", 1),
      FolderEntry(1, "deep", "deep", "3"),
      FileEntry(2, "x.xlsx", "x.xlsx", TreeReportDiff::Different, "3", 1, DifferingBook("S")),
      FolderEntry(0, std::nullopt, "only b", "4"),
      FileEntry(1, std::nullopt, "new.xlsx", TreeReportDiff::OnlyB, "4", 1),
      FolderEntry(0, "lost", "lost", "5"),
  };
  // Built apart from the list because FileEntry has no parameter for VirtualSides, which marks the
  // sides whose folder could not be read.
  auto unreadable = FileEntry(1, "f.xlsx", "f.xlsx", TreeReportDiff::Failed, "5", 2, nullptr, "folder B unreadable");
  unreadable.VirtualSides = {'B'};
  auto all = entries;
  all.push_back(unreadable);

  // The index -1 stands for the top level, whose one file is top.xlsx. Index 1 is the folder sub.
  EXPECT_EQ(TreeReportBuilder::DirectFiles(all, -1).size(), 1u);
  EXPECT_EQ(TreeReportBuilder::DirectFiles(all, 1).size(), 1u);  // inner.xlsx, not deep's x.xlsx

  ReportWorkbook wb = TreeReportBuilder::Build(all, {.TopA = "/data/left",
                                                     .TopB = "/data/right",
                                                     .WorkDir = std::string(kTreeWorkDir),
                                                     .Time = kTreeTime,
                                                     .Tree = true});
  const ReportSheet& s = wb.Sheets()[0];
  // In tree mode the top folders are numbered 1 in their marks, where the plain folder report
  // shows 【A】 and 【B】.
  EXPECT_EQ(TextAt(s, 8, "C"), "【A1】");
  EXPECT_EQ(TextAt(s, 8, "H"), "【B1】");
  // The top folder's one direct file is identical, so its result stays blank although x.xlsx
  // differs two levels further down.
  EXPECT_EQ(TextAt(s, 8, "G"), "<blank>");
  // A file mark joins the folder's DirId and the file number, here 1 and 1.
  EXPECT_EQ(TextAt(s, 9, "E"), "【A1-1】");
  // sub: its own file is identical, its subfolder is not.
  EXPECT_EQ(RowText(s, 10),
            "C: 【A2】 | D: left/sub | E: <blank> | F: <blank> | G: <blank> | H: 【B2】 | I: right/sub | "
            "J: <blank> | K: <blank> | L: <blank>");
  // The target is the folder's own OutputA as FolderEntry made it, not a path put together from
  // the folder names.
  EXPECT_EQ(CellAt(s, 10, "C")->ExternalTarget(), "/out/A/【A2】sub");
  EXPECT_EQ(s.Rows[9].OutlineLevel, 0);
  EXPECT_EQ(TextAt(s, 12, "D"), "left/sub/deep");
  EXPECT_EQ(TextAt(s, 12, "G"), "differs");
  EXPECT_EQ(TextAt(s, 13, "D"), "left/sub/deep");
  // A folder only in B, and a file in it.
  EXPECT_EQ(RowText(s, 14),
            "C: <blank> | D: (none) | E: <blank> | F: <blank> | G: B only | H: 【B4】 | I: right/only b | "
            "J: <blank> | K: <blank> | L: <blank>");
  // Inside a folder that exists only in B, side A says (no folder). That sets it apart from the
  // (none) of a single missing file.
  EXPECT_EQ(RowText(s, 15),
            "C: <blank> | D: <blank> | E: <blank> | F: (no folder) | G: B only | H: 【B4】 | "
            "I: right/only b | J: 【B4-1】 | K: new.xlsx | L: ");
  // A side whose folder could not be read.
  EXPECT_EQ(TextAt(s, 17, "K"), "(folder unreadable)");
  EXPECT_EQ(TextAt(s, 17, "G"), "differs?");
  EXPECT_EQ(TextAt(s, 16, "G"), "differs?");  // its file failed: the folder may differ

  ASSERT_EQ(wb.Sheets().size(), 2u);
  EXPECT_EQ(wb.Sheets()[1].Name, "3-1");
  // x.xlsx is the fifth entry, so its row is 9 + 4 = 13. Its sheet name 3-1 comes from DirId 3 and
  // file number 1.
  EXPECT_EQ(CellAt(wb.Sheets()[1], 1, "C")->InternalTarget(), "'Index'!A13");

  // Entries out of depth-first order.
  EXPECT_THROW(TreeReportBuilder::Build(
                   {FileEntry(2, "x", "x", TreeReportDiff::Same, "", 1)},
                   {.TopA = "a", .TopB = "b", .WorkDir = std::string(kTreeWorkDir), .Time = kTreeTime, .Tree = true}),
               std::out_of_range);
}

// Runs entries through Mark and then Word, so the table covers how content and naming are derived
// as well as how they are phrased.
TEST_F(TreeReportBuilderTest, MarkAndWord) {
  struct Case {
    TreeReportEntry entry;
    const char* word;
  };
  // The two Failed rows differ in more than the names: the one with an error text gets a question
  // mark, while the one with equal names and no error gets an empty word. A pair comparison does
  // not change the word of a Different entry.
  const Case cases[] = {
      {FileEntry(0, "a", "a", TreeReportDiff::Same, "", 1), ""},
      {FileEntry(0, "a", "A", TreeReportDiff::Same, "", 1), "name differs"},
      {FileEntry(0, "a", "a", TreeReportDiff::Different, "", 1), "differs"},
      {FileEntry(0, "a", "b", TreeReportDiff::Failed, "", 1, nullptr, "boom"), "content and name differ?"},
      {FileEntry(0, "a", "a", TreeReportDiff::Failed, "", 1), ""},
      {FileEntry(0, "a", std::nullopt, TreeReportDiff::OnlyA, "", 1), "A only"},
      {FileEntry(0, std::nullopt, "b", TreeReportDiff::OnlyB, "", 1), "B only"},
      {FileEntry(0, "a", "a", TreeReportDiff::Different, "", 1, DifferingBook("S")), "differs"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TreeReportBuilder::Word(TreeReportBuilder::Mark(c.entry)), c.word) << c.entry.ToString();
  // These pairs are handed to Word directly, since none of the entries above leads to a differing
  // path or a move.
  EXPECT_EQ(TreeReportBuilder::Word({TwoWayContent::Same, TwoWayNaming::PathDiffers}), "path differs");
  EXPECT_EQ(TreeReportBuilder::Word({TwoWayContent::Differs, TwoWayNaming::PathDiffers}), "content and path differ");
  EXPECT_EQ(TreeReportBuilder::Word({TwoWayContent::Moved, TwoWayNaming::Same}), "moved");
}

}  // namespace
}  // namespace Ruvex::Excel::Report
