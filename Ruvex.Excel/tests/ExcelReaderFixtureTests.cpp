/*
 * Reads whole fixture workbooks through ExcelReader and compares the resulting sheets cell by
 * cell. Read opens a fixture and optionally hands back the diagnostics and date system, and Check
 * compares chosen cells with a table of expected values. The tests cover plain values, sheet
 * selection, both date systems, rich text, the various formula kinds and strict packages. Formulas
 * are expected in relative R1C1 form, so their text depends on the cell that holds them.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

using Testing::At;
using Testing::Fixture;

using Opt = std::optional<std::string>;

// One expected cell, filled by position. A field left out is not ignored: it demands that the cell
// has no such formula, strike, comment, link or tooltip.
struct Expect {
  const char* address;
  const char* content;
  Opt formula = std::nullopt;
  // Struck ranges are written as start-end with the end excluded: "struck" as a whole is 0-6, and
  // "gone" in "keep gone tail" is 5-9.
  Opt strikes = std::nullopt;
  Opt comment = std::nullopt;
  Opt link = std::nullopt;
  Opt tooltip = std::nullopt;
};

void Check(const Core::Model::Sheet& sheet, const std::vector<Expect>& cases) {
  for (const auto& e : cases) {
    const Core::Model::Cell* cell = At(sheet, e.address);
    // A missing cell ends this function, so the remaining cases are not checked, but the calling
    // test continues.
    ASSERT_NE(cell, nullptr) << e.address;
    EXPECT_EQ(cell->Content(), e.content) << e.address;
    EXPECT_EQ(cell->Formula(), e.formula) << e.address;
    EXPECT_EQ(cell->Strikes(), e.strikes) << e.address;
    EXPECT_EQ(cell->Comment(), e.comment) << e.address;
    EXPECT_EQ(cell->Link(), e.link) << e.address;
    EXPECT_EQ(cell->LinkTooltip(), e.tooltip) << e.address;
  }
}

// Reads all sheets of a fixture. The two pointers are optional outputs and are written only after
// the read has succeeded.
std::vector<ExcelReader::SheetPtr> Read(const std::string& file, bool formulas, BookReadDiagnostics* diag = nullptr,
                                        bool* date1904 = nullptr) {
  BookReadDiagnostics d = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  auto sheets = ExcelReader::ReadSheets(Fixture(file), formulas, std::nullopt, d, uses1904);
  if (diag) *diag = d;
  if (date1904) *date1904 = uses1904;
  return sheets;
}

TEST(ExcelReaderFixtureTests, ValuesCommentsAndHyperlinks) {
  BookReadDiagnostics diag = BookReadDiagnostics::Empty();
  // Starts as true so that the check below notices if no value is written back.
  bool uses1904 = true;
  auto sheets = Read("values.xlsx", true, &diag, &uses1904);
  ASSERT_EQ(sheets.size(), 4u);
  EXPECT_FALSE(uses1904);
  const auto& s = *sheets[0];
  EXPECT_EQ(s.Name(), "Values");
  // E1 is RC[-4]+R[1]C[-4], that is A1+A2. F1 and F2 share one array formula over A1:A3, and its
  // text is shifted for each cell: rows 0 to +2 from F1, but -1 to +1 from F2. H2 links inside the
  // book and has no leading "#", while H3 joins address and fragment with one. H10 shows its link
  // address as content.
  Check(s,
        {
            {"A1", "1"},
            {"A2", "1.5"},
            {"A3", "1E+15"},
            {"A4", "1E-05"},
            {"A6", "123456789012345"},
            {"A7", "0"},
            {"B1", "1"},
            {"B2", "0"},
            {"B3", "#N/A"},
            {"B4", "#DIV/0!"},
            {"C1", "plain text", std::nullopt, std::nullopt, "note on C1"},
            {"C2", "struck", std::nullopt, "0-6"},
            {"D1", "45306"},
            {"D2", "45306.5"},
            {"E1", "", "RC[-4]+R[1]C[-4]"},
            {"E2", "", "SUM(R[-1]C[-4]:R[1]C[-4])"},
            {"E3", "", "CONCAT(R[-2]C[-2],\"x\")"},
            {"F1", "", "RC[-5]:R[2]C[-5]*2"},
            {"F2", "", "R[-1]C[-5]:R[1]C[-5]*2"},
            {"G5", "", std::nullopt, std::nullopt, "only a comment"},
            {"H1", "site", std::nullopt, std::nullopt, std::nullopt, "https://example.com/", "Example"},
            {"H2", "jump", std::nullopt, std::nullopt, std::nullopt, "Values!A1"},
            {"H3", "both", std::nullopt, std::nullopt, std::nullopt, "https://example.com/page#part"},
            {"H10", "https://example.com/empty", std::nullopt, std::nullopt, std::nullopt, "https://example.com/empty"},
        });
  EXPECT_EQ(At(s, "C3"), nullptr);  // styled but empty
  // E1..E3 and F1 have no saved value; F2 and F3 were never written.
  EXPECT_EQ(s.UncachedFormulaCells(),
            (std::vector<std::pair<int, int>>{{0, 4}, {0, 5}, {1, 4}, {2, 4}, {1, 5}, {2, 5}}));
  // The book total matches the six cells listed on the first sheet, all counted under one affected
  // book.
  EXPECT_EQ(diag.UncachedFormulaCells(), 6);
  EXPECT_EQ(diag.AffectedBooks(), 1);
  EXPECT_FALSE(diag.HasUnreadableStyles());
  EXPECT_EQ(sheets[2]->Kind(), Core::Model::SheetKind::ChartSheet);
  EXPECT_TRUE(sheets[2]->Cells().empty());
  // A chart sheet has no cells, yet its object list must exist.
  ASSERT_NE(sheets[2]->Objects(), nullptr);

  // Without formulas: no formula text, the unsaved array cells stay uncached.
  auto plain = Read("values.xlsx", false);
  EXPECT_EQ(At(*plain[0], "E1"), nullptr);  // no value and no formula: nothing to compare
  EXPECT_EQ(At(*plain[0], "A1")->Formula(), std::nullopt);
  EXPECT_EQ(At(*plain[0], "F2"), nullptr);
  // Leaving formulas out of the cells does not change which ones count as unsaved.
  EXPECT_EQ(plain[0]->UncachedFormulaCells().size(), 6u);
}

TEST(ExcelReaderFixtureTests, SheetListsAndSingleSheets) {
  const std::string path = Fixture("values.xlsx");
  // Names come in workbook order and include the chart sheet.
  EXPECT_EQ(ExcelReader::ReadSheetNames(path), (std::vector<std::string>{"Values", "Second", "Chart", "Third"}));
  auto infos = ExcelReader::ReadSheetInfos(path);
  EXPECT_EQ(infos[2], (SheetInfo{"Chart", Core::Model::SheetKind::ChartSheet}));
  auto third = ExcelReader::ReadSheet(path, "Third", false);
  EXPECT_EQ(At(*third, "B2")->Content(), "42");

  BookReadDiagnostics diag = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  // The filter picks sheets but does not order them: Second comes first because it stands before
  // Third in the workbook.
  auto some = ExcelReader::ReadSheets(path, false, std::nullopt, diag, uses1904,
                                      [](const std::string& n) { return n == "Third" || n == "Second"; });
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0]->Name(), "Second");
  auto none =
      ExcelReader::ReadSheets(path, false, std::nullopt, diag, uses1904, [](const std::string&) { return false; });
  // Selecting nothing gives an empty list, not an error.
  EXPECT_TRUE(none.empty());
  // The unsaved formulas are on the sheet Values, which neither filter selects, so nothing is
  // reported.
  EXPECT_TRUE(diag.IsEmpty());
}

TEST(ExcelReaderFixtureTests, DateSystems) {
  bool uses1904 = false;
  auto iso = Read("dates_iso.xlsx", false, nullptr, &uses1904);
  EXPECT_FALSE(uses1904);
  // Dates become serial numbers: the whole part counts days and the fraction is the time, so .5 is
  // noon and 0.25 is six in the morning.
  Check(*iso[0], {{"A1", "45306"}, {"A2", "45306.5"}, {"A3", "0.25"}});
  auto mac = Read("dates1904.xlsx", false, nullptr, &uses1904);
  EXPECT_TRUE(uses1904);
  // Serials stay in the book's own date system. The two systems lie 1462 days apart, so 43844 here
  // is the same day as 45306 above.
  Check(*mac[0], {{"A1", "43844"}, {"A2", "43844.5"}});
}

TEST(ExcelReaderFixtureTests, RichTextCommentsAndLinksFromLibreOffice) {
  auto sheets = Read("richtext.xlsx", true);
  Check(*sheets[0], {
                        {"A1", "keep gone tail", std::nullopt, "5-9"},
                        {"B1", "bold plain"},
                        {"C1", "commented", std::nullopt, std::nullopt, "annotated"},
                        {"D1", "link", std::nullopt, std::nullopt, std::nullopt, "https://example.com/lo"},
                        {"A2", "2.5"},
                        {"B2", "5", "RC[-1]*2"},
                    });
}

TEST(ExcelReaderFixtureTests, SharedArrayDataTableAndDynamicFormulas) {
  auto sheets = Read("formulas.xlsx", true);
  const auto& s = *sheets[0];
  // B1 to B3 show the same text because the reference is relative. C1 to C3 each point at A1:A3
  // from their own row, and D2 and D5 both name B1 as the table input. The external reference in
  // G1 is given with its full path, and "@" marks implicit intersection.
  Check(s, {
               {"B1", "2", "RC[-1]*2"},
               {"B2", "4", "RC[-1]*2"},
               {"B3", "6", "RC[-1]*2"},
               {"B4", "", "RC[-1]*2"},
               {"C1", "10", "RC[-2]:R[2]C[-2]*10"},
               {"C2", "20", "R[-1]C[-2]:R[1]C[-2]*10"},
               {"C3", "30", "R[-2]C[-2]:RC[-2]*10"},
               {"D2", "7", "TABLE(R[-1]C[-2],)"},
               {"D5", "10", "TABLE(R[-4]C[-2],)"},
               {"E1", "1", "SEQUENCE(5)"},
               {"F1", "#SPILL!", "RC[-1]#"},
               {"G1", "3", "'C:\\Data\\[Book2.xlsx]Sheet1'!RC[-6]+@RC[-6]:R[1]C[-6]"},
               {"I7", "10", "[@Qty]*2"},
               {"J7", "5", "SUM(Table1[Qty])"},
           });
  // SEQUENCE(5) fills the cells below E1. With formulas it is represented by E1 alone, while the
  // read without formulas keeps E2 with its value 2.
  EXPECT_EQ(At(s, "E2"), nullptr);  // spilled cells are left out with formulas
  // Pairs are zero-based row and column, so {3, 1} is B4, the cell expected above with a formula
  // but empty content.
  EXPECT_EQ(s.UncachedFormulaCells(), (std::vector<std::pair<int, int>>{{3, 1}}));
  auto values = Read("formulas.xlsx", false);
  EXPECT_EQ(At(*values[0], "E2")->Content(), "2");
}

// A strict package must give the same kind of results as the other fixtures: link and tooltip, a
// strike on part of a text, a serial in the 1904 system, and inline text.
TEST(ExcelReaderFixtureTests, StrictPackage) {
  bool uses1904 = false;
  auto sheets = Read("strict.xlsx", true, nullptr, &uses1904);
  EXPECT_TRUE(uses1904);
  Check(*sheets[0],
        {
            {"A1", "strict text", std::nullopt, std::nullopt, std::nullopt, "https://example.com/strict", "tip"},
            {"B1", "a b", std::nullopt, "2-3"},
            {"C1", "43844"},
            {"D1", "inline", std::nullopt, "0-6"},
        });
}

}  // namespace
}  // namespace Ruvex::Excel
