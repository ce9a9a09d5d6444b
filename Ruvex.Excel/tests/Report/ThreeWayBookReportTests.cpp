// The three-way book sheet from a real triple
// (tests/fixtures/make_threeway_paint_fixtures.py): header, conflict box,
// legend, blocks of rows, cells and charts with each side's place and value,
// and the same sheet read back by openpyxl and converted by LibreOffice.

#include <gtest/gtest.h>

#include <algorithm>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Report/ThreeWayBookReportBuilder.h"
#include "Ruvex.Excel/Report/ThreeWayReportBody.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportBuilder.h"
#include "Ruvex.Excel/tests/Report/ReportFixtures.h"
#include "Ruvex.Excel/tests/Report/ReportSheetReader.h"
#include "Ruvex.Excel/tests/Report/ReportTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {
namespace {

using namespace Core::Comparison::ThreeWay;
using Testing::RowText;
using Testing::TextAt;

// The last piece of the folder name, "b4kz", is what the header shows in D2. The folder need not
// exist, since the tests only use its path as text and as a link target.
constexpr std::string_view kTripleWorkDir = "/results/20260101-123400-000-b4kz";

// The side is one letter of the fixture's file name: "a" gives paint3_a.xlsx.
std::string TripleBook(const char* side) { return std::string(RUVEX_FIXTURES_DIR) + "/paint3_" + side + ".xlsx"; }

// The diagnostics and the 1904 date flag are filled by the reader and dropped here; the tests need
// nothing but the sheets.
std::vector<ExcelReader::SheetPtr> ReadBook(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool date1904 = false;
  return ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, date1904);
}

// The letters choose the fixture for each side and may repeat: "o", "o", "o" gives a triple
// without differences.
ThreeWayBookComparison::Ptr CompareTriple(const char* o, const char* a, const char* b) {
  const auto so = ReadBook(TripleBook(o)), sa = ReadBook(TripleBook(a)), sb = ReadBook(TripleBook(b));
  ThreeWayBooks books;
  books.O = so;
  books.A = sa;
  books.B = sb;
  return ThreeWayBookComparator::Compare(books, {});
}

// The rows of the sheet as "C: text | D: text ..." lines, for the failure message.
std::string Dump(const ReportSheet& sheet) {
  std::string out;
  // Row numbers start at 1 as in the sheet, while the Rows vector starts at 0; the later checks
  // that index Rows directly subtract 1 for this reason.
  for (int r = 1; r <= static_cast<int>(sheet.Rows.size()); ++r)
    out += std::to_string(r) + ": " + RowText(sheet, r) + "\n";
  return out;
}

// Finds the topmost row whose text in the column is exactly equal, and gives -1 when there is
// none. Callers assert that the result lies below a known row before they use it, since -1 would
// be turned into a huge index. A text that occurs in an earlier block as well would be found there
// first.
int RowWith(const ReportSheet& sheet, const std::string& column, const std::string& text) {
  for (int r = 1; r <= static_cast<int>(sheet.Rows.size()); ++r) {
    if (TextAt(sheet, r, column) == text) return r;
  }
  return -1;
}

class ThreeWayBookReportTest : public ::testing::Test {
 protected:
  // The expected texts are the English ones, so the language is set before each test and does not
  // depend on what ran earlier.
  void SetUp() override { Localization::Loc::SetLanguage("en"); }
};

TEST_F(ThreeWayBookReportTest, StandAloneSheetHasHeaderConflictBoxLegendAndNumberedBlocks) {
  const auto comparison = CompareTriple("o", "a", "b");
  ReportWorkbook wb = ThreeWayBookReportBuilder::Build(comparison, TripleBook("o"), TripleBook("a"), TripleBook("b"),
                                                       kTripleWorkDir, Testing::kFixtureTime);
  // This refers into the workbook, so wb has to stay alive as long as the sheet is used.
  const ReportSheet& sheet = wb.Sheets()[0];
  // Adds all rows to the message of any failure below, which shows at once whether a block has
  // moved or its text has changed.
  SCOPED_TRACE(Dump(sheet));

  EXPECT_EQ(sheet.Columns->size(), 12u);
  // Twelve entries, with the last one starting at column 12: the widths are given column by column
  // and not as ranges.
  EXPECT_EQ(sheet.Columns->back().Min, 12);
  EXPECT_TRUE(sheet.FitToPage);
  EXPECT_EQ(sheet.Scale, 60);
  EXPECT_EQ(TextAt(sheet, 1, "C"), "Compared at:");
  EXPECT_EQ(TextAt(sheet, 2, "D"), "b4kz");
  EXPECT_EQ(TextAt(sheet, 3, "C"), "Result folder:");
  EXPECT_EQ(RowText(sheet, 4), "C: Original: | D: " + TripleBook("o") + " | E: <blank>");
  EXPECT_EQ(RowText(sheet, 5), "C: Workbook A: | D: " + TripleBook("a") + " | E: <blank> | K: Conflict");
  EXPECT_EQ(RowText(sheet, 6), "C: Workbook B: | D: " + TripleBook("b") + " | E: <blank> | K: <blank>");
  // The conflict mark is one box beside the rows of A and B. Its text is in K5, and K6 is the
  // covered cell that reads as blank above.
  EXPECT_EQ(sheet.MergedCells, std::vector<std::string>{"K5:K6"});
  EXPECT_EQ(Testing::CellAt(sheet, 4, "D")->ExternalTarget(), TripleBook("o"));

  // The legend: a dotted box from row 8 to 16, then the empty row that is frozen with it.
  EXPECT_EQ(sheet.Rows[6].Height, 8);
  EXPECT_EQ(TextAt(sheet, 9, "C"), "Legend 0:");
  EXPECT_EQ(TextAt(sheet, 12, "C"), "Legend 1:");
  EXPECT_EQ(TextAt(sheet, 15, "K"), "Conflict");
  EXPECT_EQ(TextAt(sheet, 14, "D"), TextAt(sheet, 14, "I"));
  // Index 16 is row 17, the empty row that closes the frozen part.
  EXPECT_EQ(sheet.Rows[16].Cells().size(), 0u);
  EXPECT_EQ(sheet.FrozenRows, 17);
  // The filter starts on the empty frozen row, which serves as its head, and runs to the last row,
  // so it grows with the number of blocks.
  EXPECT_EQ(sheet.AutoFilter, "B17:K" + std::to_string(sheet.Rows.size()));

  // The data sheet: numbered 1, conflicting; the renamed sheet numbered 2.
  EXPECT_EQ(RowText(sheet, 18),
            "B: #1 | C: 【A】 | D: Data | E:  | F: 【O】 | G: Data | H: 【B】 | I: Data | J:  | K: Conflict");
  // Column G holds the origin's sheet name, so the block is found by "Notes" although B calls the
  // sheet "Team notes".
  const int notes = RowWith(sheet, "G", "Notes");
  ASSERT_GT(notes, 18);
  EXPECT_EQ(RowText(sheet, notes),
            "B: #2 | C: 【A】 | D: Notes | E:  | F: 【O】 | G: Notes | H: 【B】 | I: Team notes | J: Renamed");
  // The row above the block is notes - 1, which is index notes - 2 in the vector.
  EXPECT_EQ(sheet.Rows[static_cast<std::size_t>(notes - 2)].Cells().size(), 0u);  // blocks apart by an empty row

  // Rows: only the first run carries the side labels; inserted rows sit in a gap of the origin.
  const int rows = RowWith(sheet, "C", "Row differences");
  ASSERT_GT(rows, 18);
  // The heading is followed by the first run at rows + 1, with its label, and by the next run at
  // rows + 2, where the label cell is left blank.
  EXPECT_EQ(TextAt(sheet, rows + 1, "C"), "【A】");
  EXPECT_EQ(TextAt(sheet, rows + 2, "C"), "<blank>");
  const int inserted = RowWith(sheet, "G", "(7|8)");  // after key6, on row 7
  ASSERT_GT(inserted, rows);
  // The origin has no such row, so its column names the gap between rows 7 and 8, while A's column
  // gives the real row there. It is 9 and not 8 because A's rows are shifted down by one at this
  // point, as the cells below show with C4 and C5.
  EXPECT_EQ(TextAt(sheet, inserted, "D"), "9");
  EXPECT_EQ(TextAt(sheet, inserted, "E"), "Added");

  // Cells: an unchanged side is shown where its row and column are, moves included.
  const int byB = RowWith(sheet, "F", "C4");
  ASSERT_GT(byB, rows);
  // Only B changed the value, from 9 to 33. A still has 9, but its cell now lies at C5, and its
  // change column stays blank: a shifted place alone is no change of the cell.
  EXPECT_EQ(RowText(sheet, byB), "C: C5 | D: 9 | E: <blank> | F: C4 | G: 9 | H: C4 | I: 33 | J: Changed");
  const int conflict = RowWith(sheet, "F", "B6");
  ASSERT_GT(conflict, rows);
  // Both sides changed the origin's 5, to 51 and to 52, so the two values clash and the row gets
  // the conflict mark in K.
  EXPECT_EQ(RowText(sheet, conflict),
            "C: B7 | D: 51 | E: Changed | F: B6 | G: 5 | H: B6 | I: 52 | J: Changed | K: Conflict");
  // Here conflict - 1 is the index of the row itself, not of the one above it. Level 1 makes the
  // row part of a group that can be folded.
  EXPECT_EQ(sheet.Rows[static_cast<std::size_t>(conflict - 1)].OutlineLevel, 1);

  // The chart: its head row and one row per changed element; the text box.
  EXPECT_GT(RowWith(sheet, "C", "Chart differences"), conflict);
  // Both headings are compared with the conflict row, which fixes that charts and text boxes come
  // after the cells but says nothing of their order between themselves.
  EXPECT_GT(RowWith(sheet, "C", "Object text differences"), conflict);
}

TEST_F(ThreeWayBookReportTest, SheetOfAFolderReportLinksBackShowsNoNumbersAndTheMissingBook) {
  const auto comparison = CompareTriple("o", "a", "b");
  ReportWorkbook wb;
  // Side B is reported as missing with a reason, and no source path is given for it; the reason is
  // then shown where the path would be.
  ThreeWayMissing missing;
  missing.Side = Core::Common::Side::B;
  missing.Reason = ThreeWayMissingReason::FolderUnreadable;
  // BuildSheet fills a sheet that the caller owns, here the one a new workbook starts with, where
  // Build above makes a whole workbook.
  ThreeWayBookReportBuilder::BuildSheet(wb.Sheets()[0], *comparison,
                                        {.SourceO = TripleBook("o"),
                                         .SourceA = TripleBook("a"),
                                         .WorkDir = std::string(kTripleWorkDir),
                                         .Time = Testing::kFixtureTime,
                                         .BackLocation = "'Index'!A9",
                                         .Missing = missing,
                                         .BookMark = ThreeWayMarks::Of(*comparison)});
  const ReportSheet& sheet = wb.Sheets()[0];
  SCOPED_TRACE(Dump(sheet));
  // The link back takes row 1 and moves everything down by one: the conflict box goes from K5:K6
  // to K6:K7, the frozen rows from 17 to 18 and the first block from row 18 to 19.
  EXPECT_EQ(TextAt(sheet, 1, "C"), "◀ Back to list");
  EXPECT_EQ(Testing::CellAt(sheet, 1, "C")->InternalTarget(), "'Index'!A9");
  EXPECT_EQ(TextAt(sheet, 7, "D"), "(folder unreadable)");
  EXPECT_EQ(sheet.MergedCells, std::vector<std::string>{"K6:K7"});
  EXPECT_EQ(sheet.FrozenRows, 18);
  // The same row carries "#1" in the sheet that stands alone; behind an index the blocks go
  // without numbers.
  EXPECT_EQ(TextAt(sheet, 19, "B"), "<blank>");
  // B's sheet name is still shown, because the comparison was made with all three books and only
  // the header calls B missing.
  EXPECT_EQ(TextAt(sheet, 19, "I"), "Data");
}

TEST_F(ThreeWayBookReportTest, UnchangedTripleGetsOnlyHeaderAndLegend) {
  const auto comparison = CompareTriple("o", "o", "o");
  ReportWorkbook wb = ThreeWayBookReportBuilder::Build(comparison, TripleBook("o"), TripleBook("o"), TripleBook("o"),
                                                       kTripleWorkDir, Testing::kFixtureTime);
  const ReportSheet& sheet = wb.Sheets()[0];
  EXPECT_EQ(sheet.Rows.size(), 17u) << Dump(sheet);
  // With no blocks the filter covers just its own head row, 17, which is also the last row of the
  // sheet.
  EXPECT_EQ(sheet.AutoFilter, "B17:K17");
  EXPECT_EQ(TextAt(sheet, 5, "K"), "<none>");
  // The work folder is a valid one here, so the missing comparison is the reason for the
  // exception. The next check turns this round: a real comparison with a folder whose name lacks
  // the expected form.
  EXPECT_THROW(ThreeWayBookReportBuilder::Build(nullptr, {}, {}, {}, kTripleWorkDir, Testing::kFixtureTime),
               Core::Common::ArgumentNullException);
  EXPECT_THROW(ThreeWayBookReportBuilder::Build(comparison, {}, {}, {}, "/results/plain", Testing::kFixtureTime),
               std::invalid_argument);
}

TEST_F(ThreeWayBookReportTest, OperationWordsOfItemsUnitsAndNames) {
  // A mark has two independent parts, the operation and whether the name changed, so one item can
  // be moved and renamed at once.
  const MarkSide none{}, changed{MarkOp::Changed, false}, added{MarkOp::Added, false}, renamed{MarkOp::None, true},
      movedRenamed{MarkOp::Moved, true}, deleted{MarkOp::Deleted, true};
  struct Case {
    MarkSide Side;
    bool Uncertain;
    const char *Op, *UnitOp, *UnitWords;
  };
  // Op names the operation and ignores the new name. UnitOp puts a renaming before a move but a
  // deletion before a renaming, and UnitWords joins both. For a moved and renamed unit the three
  // give "Moved", "Renamed" and "Moved and renamed". Doubt shows as a question mark, and an
  // unchanged side in doubt gets it from UnitWords alone.
  const Case cases[] = {
      {none, false, "", "", ""},
      {none, true, "", "", "Changed?"},
      {changed, true, "Changed?", "", "Changed?"},
      {added, false, "Added", "Added", "Added"},
      {renamed, false, "", "Renamed", "Renamed"},
      {movedRenamed, false, "Moved", "Renamed", "Moved and renamed"},
      {deleted, false, "Deleted", "Deleted", "Deleted and renamed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.UnitWords);
    EXPECT_EQ(ThreeWayReportBody::Op(c.Side, c.Uncertain), c.Op);
    // UnitOp is not told about doubt, so a side that only changed its contents gives an empty word
    // here.
    EXPECT_EQ(ThreeWayReportBody::UnitOp(c.Side), c.UnitOp);
    EXPECT_EQ(ThreeWayTreeReportBuilder::UnitWords(c.Side, c.Uncertain), c.UnitWords);
  }
}

TEST_F(ThreeWayBookReportTest, UnitsAreOrderedOriginFirstThenAddedInAThenInB) {
  using Key = std::optional<std::string>;
  struct Unit {
    Key O, A, B;
  };
  // The units are given out of order on purpose: a stable copy of the input would fail. "zeta",
  // "Alpha" and "beta" have an origin and come first by name; "A1" is in both A and B and counts
  // as A's, beside "a2"; "b-only" is last.
  const std::vector<Unit> units{{{}, {}, "b-only"}, {{}, "a2", {}},    {"zeta", "zeta", "zeta"},
                                {{}, "A1", "A1"},   {"Alpha", {}, {}}, {"beta", "beta", {}}};
  using F = std::function<Key(const Unit&)>;
  std::vector<std::string> order;
  // The result points into units, which therefore has to outlive the loop.
  for (const Unit* u :
       ThreeWayReportBody::Ordered(units, F([](const Unit& u) { return u.O; }), F([](const Unit& u) { return u.A; }),
                                   F([](const Unit& u) { return u.B; }))) {
    // Takes the name from the origin, then A, then B. The last step needs no check, as every unit
    // above has at least one name.
    order.push_back(u->O ? *u->O : u->A ? *u->A : *u->B);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "beta", "zeta", "A1", "a2", "b-only"}));
}

TEST_F(ThreeWayBookReportTest, OpenpyxlReadsPanesMergesFillsAndLinksAndLibreOfficeConvertsIt) {
  Testing::TempFolder folder;
  // A tool that is not installed fails the test instead of skipping it, so the outside readers
  // cannot drop out unnoticed.
  ASSERT_TRUE(Testing::HasOpenpyxl((folder.path / "probe.txt").string()))
      << "python3-openpyxl is not installed: run scripts/setup";
  ASSERT_TRUE(Testing::HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  const auto comparison = CompareTriple("o", "a", "b");
  const std::string file = folder / "report3.xlsx";
  ThreeWayBookReportBuilder::Build(comparison, TripleBook("o"), TripleBook("a"), TripleBook("b"), kTripleWorkDir,
                                   Testing::kFixtureTime)
      .Save(file);

  const auto dump = Testing::OpenpyxlDump({file}, folder.path);
  ASSERT_TRUE(dump.has_value()) << Testing::ReadText((folder.path / "dump.txt").string());
  // These lines tie the saved file to the sheet tested above: 17 frozen rows are read as a pane
  // that starts at A18. A link line gives the cell, the outside target and then the place inside
  // the workbook, which is empty here.
  for (const std::string& line : {
           std::string("freeze|result|A18"),
           std::string("merged|result|K5:K6"),
           "link|result!D3|" + std::string(kTripleWorkDir) + "|",
           "link|result!D4|" + TripleBook("o") + "|",
           "link|result!D5|" + TripleBook("a") + "|",
           "link|result!D6|" + TripleBook("b") + "|",
           std::string("link|result!K1|https://" RUVEX_PRODUCT_HOST "/|"),
           std::string("cell|result!K5|Conflict|General|1"),
           std::string("fill|result!K5|FFFF0000"),
           std::string("fill|result!D12|FFFFDCDC"),
           std::string("fill|result!I13|FFDCE9FA"),
           std::string("red|result!D15"),
           std::string("fill|result!C12|theme7~0.8"),
           std::string("cell|result!B18|1|General|0"),
           std::string("fill|result!D18|theme9~-0.5"),
           std::string("outline|result|8|1"),
       }) {
    // The added line break makes the end of the line count: without it, "outline|result|8|1" would
    // also be found in a line that ends in 10.
    EXPECT_NE(dump->find(line + "\n"), std::string::npos) << line << " in\n" << *dump;
  }
  // Every link goes to the folder, a source book or the product page.
  std::istringstream lines(*dump);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("link|")) continue;
    // The bar after the folder means that the target has to end there, so a link to something
    // inside the folder would be reported. A link within the workbook would be reported too, since
    // it matches none of the three.
    const bool known = line.find(std::string(kTripleWorkDir) + "|") != std::string::npos ||
                       line.find("/paint3_") != std::string::npos || line.find(RUVEX_PRODUCT_HOST) != std::string::npos;
    EXPECT_TRUE(known) << line;
  }

  const auto rc = Testing::LibreOfficeConvert({file}, "pdf", folder.path);
  // No value means there is no exit code to look at, so this is asserted before the code is read.
  ASSERT_TRUE(rc.has_value());
  EXPECT_EQ(*rc, 0) << Testing::ReadText((folder.path / "convert-pdf.log").string());
  // The exit code alone does not prove that a file was written, so the PDF is looked for as well;
  // it takes its name from report3.xlsx.
  EXPECT_TRUE(std::filesystem::exists(folder.path / "report3.pdf"));
}

}  // namespace
}  // namespace Ruvex::Excel::Report
