// Reports of real comparisons: the fixture workbooks read, compared and
// reported, checked in the built sheets and in the saved packages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/tests/Report/ReportFixtures.h"
#include "Ruvex.Excel/tests/Report/ReportSheetReader.h"
#include "Ruvex.Excel/tests/Report/ReportTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {
namespace {

using Testing::CellAt;
using Testing::RowText;

// The tests do not create this directory. Its last part, b4kz, is also the mark that
// FixtureTreeEntries writes into the names of the copies, so the two have to change together.
constexpr std::string_view kFixtureWorkDir = "/results/20260101-123400-000-b4kz";

// Compares the whole row, so one more cell within columns A to L makes it no match. Rows count
// from 1 and the first match wins; 0 means no such row, which is why callers check for more than
// 0.
int FindRow(const ReportSheet& sheet, const std::string& text) {
  for (int r = 1; r <= static_cast<int>(sheet.Rows.size()); ++r) {
    if (RowText(sheet, r) == text) return r;
  }
  return 0;
}

class ReportFixtureTest : public ::testing::Test {
 protected:
  // The expected texts, such as "differs" and "(no folder)", are the English ones, so the language
  // is set before each test instead of relying on what ran earlier.
  void SetUp() override { Localization::Loc::SetLanguage("en"); }
};

TEST_F(ReportFixtureTest, BookReportOfTheFixturePair) {
  const auto book = Testing::CompareFixtureBooks("book_a.xlsx", "book_b.xlsx");
  ReportWorkbook wb =
      BookReportBuilder::Build(*book, Testing::ReportFixture("book_a.xlsx"), Testing::ReportFixture("book_b.xlsx"),
                               kFixtureWorkDir, Testing::kFixtureTime);
  const ReportSheet& s = wb.Sheets()[0];
  // Row 7 is the first one below the header: the interop test expects this report to be frozen
  // from A7 and filtered from row 6.
  EXPECT_EQ(RowText(s, 7), "B: #1 | C: 【A】 | D: Data | E: 【B】 | F: Data");
  // B's new row 4 falls between A's rows 3 and 4. From there on B's numbers are one ahead, so A's
  // B5 is paired with B's B6 in the next check, while B3 keeps its place on both sides.
  EXPECT_GT(FindRow(s, "C: 【A】 | D: (3|4) | E: 【B】 | F: 4"), 0);  // the inserted row
  EXPECT_GT(FindRow(s, "C: B5 | D: 4 | E: B6 | F: 40"), 0);           // a changed value on a shifted row
  EXPECT_GT(FindRow(s, "C: B3 | D: checked | E: B3 | F: checked twice"), 0);
  EXPECT_GT(FindRow(s, "B: #2 | C: 【A】 | D: Notes | E: 【B】 | F: notes"), 0);  // a naming difference only

  const int literal =
      FindRow(s, "C: E2 | D: _x0041_ stays as typed | E: E2 | F: _x0041_ stays as typed \xF0\x9F\x98\x80");
  ASSERT_GT(literal, 0);
  const int struck = FindRow(s, "C: C2 | D: 1.5 | E: C2 | F: 1.5");
  // Must stop the test when the row is missing: for row 0 CellAt returns null, which the checks
  // below would dereference. The text is 1.5 on both sides; the struck range 0-3 covers its three
  // characters in B.
  ASSERT_GT(struck, 0);
  EXPECT_FALSE(CellAt(s, struck, "D")->Strikes());
  EXPECT_EQ(CellAt(s, struck, "F")->Strikes(), "0-3");

  Testing::TempFolder folder;
  wb.Save(folder / "report.xlsx");
  const auto pkg = Testing::ReadPackage(folder / "report.xlsx");
  const std::string& xml = pkg.parts.at("xl/worksheets/sheet1.xml");
  // Readers of the format decode _x0041_ to the letter A, so the saved text protects the first
  // underscore as _x005F_. The closing < limits the match to A's cell, since B's text goes on with
  // an emoji.
  EXPECT_NE(xml.find(">_x005F_x0041_ stays as typed<"), std::string::npos);
  EXPECT_NE(xml.find("<strike/>"), std::string::npos);
  for (const auto& [name, bytes] : pkg.parts) EXPECT_EQ(Testing::WellFormedness(bytes), "") << name;
}

TEST_F(ReportFixtureTest, FolderAndTreeReportsOfTheFixtureFolders) {
  for (const bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "tree" : "folder");
    ReportWorkbook wb = TreeReportBuilder::Build(Testing::FixtureTreeEntries(std::string(kFixtureWorkDir), tree),
                                                 {.TopA = Testing::ReportFixture("tree_a"),
                                                  .TopB = Testing::ReportFixture("tree_b"),
                                                  .WorkDir = std::string(kFixtureWorkDir),
                                                  .Time = Testing::kFixtureTime,
                                                  .Tree = tree});
    // An empty folder number gives the marks 【A】 and 【A-1】; the tree run numbers its top folder 1,
    // which gives 【A1】 and 【A1-1】.
    const std::string id = tree ? "1" : "";
    ASSERT_EQ(wb.Sheets().size(), 2u);
    const ReportSheet& index = wb.Sheets()[0];
    EXPECT_EQ(RowText(index, 9), "C: 【A" + id + "】 | D: tree_a | E: 【A" + id +
                                     "-1】 | F: changed.xlsx | G: differs | H: 【B" + id + "】 | I: tree_b | J: 【B" +
                                     id + "-1】 | K: changed.xlsx | L: ");
    EXPECT_EQ(CellAt(index, 9, "G")->InternalTarget(), "'" + wb.Sheets()[1].Name + "'!A1");
    EXPECT_EQ(CellAt(wb.Sheets()[1], 1, "C")->InternalTarget(), "'Index'!A9");
    EXPECT_EQ(wb.Sheets()[1].Name, tree ? "1-1" : "1");
    if (tree) {
      // The entry for sub comes in as Same because both sides have the folder, yet its row must
      // read "differs": added.xlsx below it exists in B only.
      EXPECT_EQ(RowText(index, 13),
                "C: 【A3】 | D: tree_a/sub | E: <blank> | F: <blank> | G: differs | H: 【B3】 | "
                "I: tree_b/sub | J: <blank> | K: <blank> | L: <blank>");
      EXPECT_EQ(Testing::TextAt(index, 12, "F"), "(no folder)");
    }
  }
}

std::string FixtureFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ReportFixtureTest, SavingWithBookSheetsBuiltOneAtATimeGivesTheSameFile) {
  for (const bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "tree" : "folder");
    auto entries = Testing::FixtureTreeEntries(std::string(kFixtureWorkDir), tree);
    // A second differing pair, so that several book sheets share the styles.
    TreeReportEntry second = entries[0];
    // Numbers 1 and 2 are taken in this folder, and the book sheet is named after the number: 3,
    // or 1-3 in the tree run.
    second.FileNo = 3;
    second.NameA = second.NameB = "book.xlsx";
    second.PairComparison = Testing::CompareFixtureBooks("book_a.xlsx", "book_b.xlsx");
    // Index 2 follows the two top files: the end of the list in the folder run, the place before
    // the first subfolder in the tree run.
    entries.insert(entries.begin() + 2, second);
    const auto topA = Testing::ReportFixture("tree_a"), topB = Testing::ReportFixture("tree_b");
    Testing::TempFolder folder;
    const TreeReportSpec spec{.TopA = topA,
                              .TopB = topB,
                              .WorkDir = std::string(kFixtureWorkDir),
                              .Time = Testing::kFixtureTime,
                              .OutputA = "/out/A",
                              .OutputB = "/out/B",
                              .Tree = tree};
    TreeReportBuilder::Build(entries, spec).Save(folder / "built.xlsx");
    TreeReportBuilder::Save(folder / "streamed.xlsx", entries, spec);
    const std::string built = FixtureFileBytes(folder / "built.xlsx");
    EXPECT_EQ(Testing::ReadPackage(folder / "built.xlsx").parts.count("xl/worksheets/sheet3.xml"), 1u);
    // Equal bytes also mean the same parts in the same order. The plain comparison keeps a failure
    // from printing two whole packages.
    EXPECT_TRUE(built == FixtureFileBytes(folder / "streamed.xlsx"));
  }
}

}  // namespace
}  // namespace Ruvex::Excel::Report
