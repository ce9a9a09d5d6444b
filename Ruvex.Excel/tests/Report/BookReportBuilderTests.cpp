/*
 * Pins down, row by row, what the two-way report writes for comparisons built by hand. The small
 * makers at the top supply sheets, pairings and comparisons, the builder turns them into report
 * rows, and the tests compare those rows as text. Rows are read by their one-based number but
 * indexed from zero in Rows, so Rows[8] is row 9. The header takes six rows, or seven with a back
 * link, which is why most body checks start at row 7 or 8.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Excel/Report/TwoWayReportBody.h"
#include "Ruvex.Excel/tests/Report/ReportSheetReader.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {
namespace {

using namespace std::chrono;
using namespace Core::Comparison;
using Core::Matching::Correspondence;
using Core::Model::Cell;
using Core::Model::Sheet;
using Testing::RowText;
using Testing::TextAt;

// The part after the last dash, b4kz, is what the report shows as the comparison ID.
constexpr std::string_view kWorkDir = "/results/20260101-120000-000-b4kz";
// Noon on 1 January 2026 is 46023.5 as an Excel date serial, the number expected in the header.
const LocalDateTime kTime = local_days{2026y / 1 / 1} + 12h;

// Passes an empty object list, not a null one.
std::shared_ptr<Sheet> MakeSheet(const std::string& name, std::vector<Cell> cells = {}) {
  return std::make_shared<Sheet>(name, std::move(cells),
                                 std::make_shared<const std::vector<Core::Model::SheetObject>>());
}

// Short makers that keep a pairing readable as a table: M joins an A index with a B index, while A
// and B stand for a line found on one side only. The indexes count from zero.
Correspondence M(int a, int b) { return Correspondence::Matched(a, b); }
Correspondence A(int a) { return Correspondence::OnlyA(a); }
Correspondence B(int b) { return Correspondence::OnlyB(b); }

// A sheet comparison with the given changed cells and nothing else.
SheetComparison::Ptr WithCells(std::vector<CellPair> cells, const std::string& name = "S") {
  // Both sheets stay without cells, so the texts in the report can only come from the given pairs.
  auto sc = std::make_shared<SheetComparison>();
  sc->Sheets = {MakeSheet(name), MakeSheet(name)};
  sc->DiffCells = SharedList<CellPair>(std::move(cells));
  return sc;
}

// Unlike a null comparison, which the tests use for one-sided pairs, this says that both sheets
// exist and are equal.
SheetComparison::Ptr NoDifference(const std::string& name) {
  auto sc = std::make_shared<SheetComparison>();
  sc->Sheets = {MakeSheet(name), MakeSheet(name)};
  return sc;
}

BookComparison Book(std::vector<SheetPairComparison> pairs) {
  BookComparison book;
  book.SheetPairs = SharedList<SheetPairComparison>(std::move(pairs));
  return book;
}

class BookReportBuilderTest : public ::testing::Test {
 protected:
  // The expected texts are the English ones and the language is shared state, so it is set before
  // each test.
  void SetUp() override { Localization::Loc::SetLanguage("en"); }
};

TEST_F(BookReportBuilderTest, AComparisonWithoutDifferencesWritesTheHeaderOnly) {
  // A pair with equal names and no differences adds nothing, so the sheet ends after its six
  // header rows.
  const auto book = Book({{"S", "S", NoDifference("S")}});
  ReportWorkbook wb = BookReportBuilder::Build(book, "/books/a.xlsx", "/books/b.xlsx", kWorkDir, kTime);
  const ReportSheet& sheet = wb.Sheets()[0];
  EXPECT_EQ(sheet.Name, "result");
  ASSERT_EQ(sheet.Rows.size(), 6u);
  EXPECT_EQ(RowText(sheet, 1), "C: Compared at: | D: #46023.5 | G: Compared with Ruvex");
  EXPECT_EQ(Testing::CellAt(sheet, 1, "G")->ExternalTarget(), "https://" RUVEX_PRODUCT_HOST "/");
  EXPECT_EQ(RowText(sheet, 2), "C: Comparison ID: | D: b4kz");
  EXPECT_EQ(RowText(sheet, 3), "C: Result folder: | D: /results/20260101-120000-000-b4kz");
  EXPECT_EQ(RowText(sheet, 4), "C: Workbook A: | D: /books/a.xlsx");
  EXPECT_EQ(Testing::CellAt(sheet, 4, "D")->ExternalTarget(), "/books/a.xlsx");
  EXPECT_EQ(RowText(sheet, 6), "");
  // Index 1 is row 2: this header row can be collapsed, whereas the last one, at index 5, stays
  // visible.
  EXPECT_EQ(sheet.Rows[1].OutlineLevel, 1);
  EXPECT_EQ(sheet.Rows[5].OutlineLevel, 0);
  EXPECT_EQ(sheet.FrozenRows, 6);
  // The filter starts on the last header row and, without a body, covers that row alone.
  EXPECT_EQ(sheet.AutoFilter, "B6:G6");
  EXPECT_TRUE(sheet.FitToPage);
  EXPECT_EQ(sheet.Scale, 60);
  EXPECT_EQ(sheet.Columns, BookReportBuilder::Columns());

  // The comparison ID is taken from the folder name, so a name of another form is refused with an
  // exception.
  EXPECT_THROW(BookReportBuilder::Build(book, "a", "b", "/results/not-a-result-folder", kTime),
               Core::Common::ArgumentException);
}

TEST_F(BookReportBuilderTest, BackLinkMakesSevenHeaderRows) {
  // BuildInto fills a sheet the caller made and keeps its name, while Build names its sheet
  // "result".
  ReportSheet sheet("1-2");
  BookReportBuilder::BuildInto({.Sheet = sheet,
                                .Comparison = Book({}),
                                .SrcA = "a",
                                .SrcB = "b",
                                .WorkDir = kWorkDir,
                                .Time = kTime,
                                .BackLocation = ReportWorkbook::SheetLocation("Index", "A9")});
  EXPECT_EQ(RowText(sheet, 1), "C: ◀ Back to list");
  EXPECT_EQ(Testing::CellAt(sheet, 1, "C")->InternalTarget(), "'Index'!A9");
  // The link takes row 1 and pushes the rest of the header down by one, so the frozen area and the
  // filter move from 6 to 7.
  EXPECT_EQ(sheet.FrozenRows, 7);
  EXPECT_EQ(sheet.AutoFilter, "B7:G7");
  EXPECT_EQ(sheet.Name, "1-2");
}

TEST_F(BookReportBuilderTest, UnitsInOrderWithOneSidedPairsLast) {
  const auto changed = WithCells({{Cell(1, 1, "x"), Cell(1, 1, "y")}}, "S1");
  // The pairs are given out of order on purpose. Z exists only in B and comes first here, but must
  // be written last, after OnlyA. N1 and n1 differ in case alone and still get a banner, while
  // Same gets none. Numbers count the units written, so they run from 1 to 4 for five pairs.
  const auto book = Book({{std::nullopt, "Z", nullptr},
                          {"S1", "S1", changed},
                          {"N1", "n1", NoDifference("N1")},
                          {"Same", "Same", NoDifference("Same")},
                          {"OnlyA", std::nullopt, nullptr}});
  ReportWorkbook wb = BookReportBuilder::Build(book, "a", "b", kWorkDir, kTime);
  const ReportSheet& s = wb.Sheets()[0];
  std::vector<std::string> body;
  for (int r = 7; r <= static_cast<int>(s.Rows.size()); ++r) body.push_back(RowText(s, r));
  EXPECT_EQ(body, (std::vector<std::string>{
                      "B: #1 | C: 【A】 | D: S1 | E: 【B】 | F: S1",
                      "C: Cell differences | D: <blank> | E: <blank> | F: <blank>",
                      "C: B2 | D: x | E: B2 | F: y",
                      "",
                      "B: #2 | C: 【A】 | D: N1 | E: 【B】 | F: n1",
                      "",
                      "B: #3 | C: 【A】 | D: OnlyA | E: 【B】 | F: (none)",
                      "",
                      "B: #4 | C: 【A】 | D: (none) | E: 【B】 | F: Z",
                  }));
  EXPECT_EQ(s.Rows[8].OutlineLevel, 1);  // item rows collapse under their unit
  EXPECT_EQ(s.Rows[7].OutlineLevel, 0);  // block titles do not
  // Nine body rows starting at row 7 end at row 15.
  EXPECT_EQ(s.AutoFilter, "B6:G15");
}

TEST_F(BookReportBuilderTest, LineRowsSortBSideRunsAfterTheirALines) {
  const auto rowLabel = [](int i) { return Core::Model::A1::RowToLabel(i); };
  // A rows 3-5 after B row 2; B row 7 after A row 4 (index 3); A row 1 before any B row.
  const Core::Matching::Pairing pairs{A(0),    M(1, 0), M(2, 1), A(3), A(4), A(5),
                                      M(6, 2), M(7, 3), M(8, 4), B(5), B(6), M(9, 7)};
  // A's unmatched indexes 0 and 3 to 5 give the labels "1" and "4-6". Each is paired with the gap
  // in B where it would sit: before row 1, written "(|1)", and between rows 2 and 3, because the
  // neighbours of 3 to 5 are matched to B's 1 and 2. B's 5 and 6 give "6-7" against the gap
  // between A's rows 9 and 10.
  const Core::Common::Pair<SharedRuns<int>> redundant{SharedRuns<int>({0, 3, 4, 5}), SharedRuns<int>({5, 6})};
  const auto rows = TwoWayReportBody::LineRows(pairs, redundant, {}, rowLabel, TwoWayReportBody::RowGap);
  EXPECT_EQ(rows, (std::vector<TwoWayReportBody::LinePair>{{"1", "(|1)"}, {"4-6", "(2|3)"}, {"(9|10)", "6-7"}}));

  // Moved lines join into one run only while both sides advance by one. 3 to 10 and 4 to 11 become
  // D-E and K-L. In the third pair B goes on to 12, but A jumps from 4 to 6, so G and M start a
  // new run.
  const std::vector<LineMatchQuality> moved{{3, 10, 1, 0}, {4, 11, 1, 0}, {6, 12, 1, 0}};
  const auto columnLabel = [](int i) { return Core::Model::A1::ColumnToLetters(i); };
  EXPECT_EQ(TwoWayReportBody::LineRows({}, {}, moved, columnLabel, TwoWayReportBody::ColumnGap),
            (std::vector<TwoWayReportBody::LinePair>{{"D-E", "K-L"}, {"G", "M"}}));
  // The argument is the index before the gap: 3 is column D, so the gap lies between D and E.
  EXPECT_EQ(TwoWayReportBody::ColumnGap(3), "(D|E)");
}

TEST_F(BookReportBuilderTest, CellAndCommentBlocks) {
  // The cells are listed out of order and must come out by row, then column, within each block. D4
  // differs in both value and comment and so appears twice. The last pair differs only in link and
  // hint, which counts as a cell difference and is shown in brackets after the value.
  const auto sc = WithCells({
      {Cell(3, 3, "p", "one"), Cell(3, 3, "q", "two")},  // value and comment: both blocks
      {Cell(1, 1, "x"), Cell(1, 1, "y")},                // value only
      {Cell(2, 2, "v", "c1"), Cell(2, 2, "v", "c2")},    // comment only
      {Cell(4, 0, "n", std::nullopt, std::nullopt, std::nullopt, "https://e.com", "tip"), Cell(4, 0, "n")},
  });
  ReportWorkbook wb = BookReportBuilder::Build(Book({{"S", "S", sc}}), "a", "b", kWorkDir, kTime);
  const ReportSheet& s = wb.Sheets()[0];
  std::vector<std::string> body;
  // Starts at row 8 to pass over the unit's banner in row 7.
  for (int r = 8; r <= static_cast<int>(s.Rows.size()); ++r) body.push_back(RowText(s, r));
  EXPECT_EQ(body, (std::vector<std::string>{
                      "C: Cell differences | D: <blank> | E: <blank> | F: <blank>",
                      "C: B2 | D: x | E: B2 | F: y",
                      "C: D4 | D: p | E: D4 | F: q",
                      "C: A5 | D: n [link: https://e.com] [hint: tip] | E: A5 | F: n",
                      "C: Cell comment differences | D: <blank> | E: <blank> | F: <blank>",
                      "C: C3 | D: c1 | E: C3 | F: c2",
                      "C: D4 | D: one | E: D4 | F: two",
                  }));
}

TEST_F(BookReportBuilderTest, UnknownValuesShowNoSavedResult) {
  auto sc = std::make_shared<SheetComparison>(*WithCells({}));
  // The flags mark A's result as unknown and B's as known. A therefore shows a note in place of
  // its empty text, and B shows 7.
  sc->UnknownCells = SharedList<UnknownCellPair>({{Cell(0, 0, ""), Cell(0, 0, "7"), true, false}});
  ReportWorkbook wb = BookReportBuilder::Build(Book({{"S", "S", sc}}), "a", "b", kWorkDir, kTime);
  EXPECT_EQ(RowText(wb.Sheets()[0], 9), "C: A1 | D: (no saved result) | E: A1 | F: 7");
}

TEST_F(BookReportBuilderTest, ChartOnlyInAHasNoItemRows) {
  auto sc = std::make_shared<SheetComparison>(*NoDifference("S"));
  // Row 1 and column 3 count from zero, which puts the chart at D2.
  const Core::Model::SheetChart chart(1, 3, std::nullopt, "Sales", {}, {});
  ChartDiff diff;
  diff.Kind = ChartDiffKind::OnlyA;
  diff.A = chart;
  sc->ChartDiffs = SharedList<ChartDiff>({diff});
  ReportWorkbook wb = BookReportBuilder::Build(Book({{"S", "S", sc}}), "a", "b", kWorkDir, kTime);
  const ReportSheet& s = wb.Sheets()[0];
  // Six header rows, the banner, the block title and one row for the chart: a chart that has no
  // partner is not broken down into its items.
  ASSERT_EQ(s.Rows.size(), 9u);
  EXPECT_EQ(RowText(s, 8), "C: Chart differences | D: <blank> | E: <blank> | F: <blank>");
  EXPECT_EQ(RowText(s, 9), "C: D2 | D: [Chart] Sales | E: <blank> | F: (none)");
}

TEST_F(BookReportBuilderTest, MacroNameDifferingInCaseIsListedWithoutLines) {
  using Core::Model::VbaModule;
  using Core::Model::VbaModuleKind;
  // Shared by both versions of the module, so the name is the only thing that differs.
  const auto lines = NoDifference("code");
  BookComparison book = Book({});
  book.Modules = SharedList<ModuleComparison>(
      {ModuleComparison(VbaModule("Module1", VbaModuleKind::Standard, std::vector<std::string>{"Sub A()"}),
                        VbaModule("module1", VbaModuleKind::Standard, std::vector<std::string>{"Sub A()"}), lines),
       ModuleComparison(VbaModule("Same", VbaModuleKind::Standard, std::vector<std::string>{}),
                        VbaModule("Same", VbaModuleKind::Standard, std::vector<std::string>{}), NoDifference("c"))});
  ReportWorkbook wb = BookReportBuilder::Build(book, "a", "b", kWorkDir, kTime);
  const ReportSheet& s = wb.Sheets()[0];
  ASSERT_EQ(s.Rows.size(), 8u);
  EXPECT_EQ(RowText(s, 7), "B: #1 | C: Macros (VBA) | D: <blank> | E: <blank> | F: <blank>");
  EXPECT_EQ(RowText(s, 8), "C: 【A】 | D: Module1 | E: 【B】 | F: module1");

  // No VBA on either side: no banner at all.
  BookComparison none = Book({});
  // An empty list is set here, in contrast to a list that was never set; neither may produce a
  // banner.
  none.Modules = SharedList<ModuleComparison>();
  EXPECT_EQ(BookReportBuilder::Build(none, "a", "b", kWorkDir, kTime).Sheets()[0].Rows.size(), 6u);
}

TEST_F(BookReportBuilderTest, NamesUnreadableOnOneSide) {
  using Core::Model::DefinedName;
  BookComparison book = Book({});
  // A's names are given and B's list is null, which marks B as the unreadable side. Each name is
  // then listed with "(unreadable)" under B. The rows come out sorted by the name shown, so the
  // order given here, total, Rate, Broken, is reversed.
  book.UnreadNames = UnreadItems<DefinedName>{std::make_shared<const std::vector<DefinedName>>(std::vector<DefinedName>{
                                                  {"total", std::nullopt, "=Data!$B$2", false, false},
                                                  {"Rate", std::string("Data"), "0.1", false, false},
                                                  {"Broken", std::nullopt, "", true, false}}),
                                              nullptr};
  ReportWorkbook wb = BookReportBuilder::Build(book, "a", "b", kWorkDir, kTime);
  const ReportSheet& s = wb.Sheets()[0];
  // The wording of the note is not fixed by this test: it must exist and be the same on all three
  // rows.
  const std::string note = TextAt(s, 8, "G");
  EXPECT_NE(note, "<none>");
  EXPECT_EQ(RowText(s, 8), "C: Broken | D: (unreadable) | E: <blank> | F: (unreadable) | G: " + note);
  // A name that belongs to a sheet is shown with the sheet in front. The equals sign is added to
  // 0.1, but not doubled on total, which already has one.
  EXPECT_EQ(RowText(s, 9), "C: Data!Rate | D: =0.1 | E: <blank> | F: (unreadable) | G: " + note);
  EXPECT_EQ(RowText(s, 10), "C: total | D: =Data!$B$2 | E: <blank> | F: (unreadable) | G: " + note);
}

TEST_F(BookReportBuilderTest, ShownTexts) {
  // The formula is stored relative to its cell. Seen from B1, RC[-1] is A1.
  EXPECT_EQ(BookReportBuilder::DataString(Cell(0, 1, "3", std::nullopt, "RC[-1]+1")), "=A1+1");
  EXPECT_EQ(BookReportBuilder::StrikeFor(Cell(0, 0, "abc", std::nullopt, std::nullopt, "0-1")), "0-1");
  // With a formula the text shown is "=A1", not the value 3, so the stored run does not fit it and
  // the strike covers all three characters instead.
  EXPECT_EQ(BookReportBuilder::StrikeFor(Cell(0, 1, "3", std::nullopt, "RC[-1]", "0-1")), "0-3");
  // The last flag alone makes a name unreadable, even though it has a text. For Broken above it
  // was the other flag.
  EXPECT_EQ(BookReportBuilder::NameValue({"n", std::nullopt, "A1", false, true}), "(unreadable)");
}

}  // namespace
}  // namespace Ruvex::Excel::Report
