// A real pair (tests/fixtures/make_paint_fixtures.py: changed cells, cells on
// one side only, inserted, deleted and moved rows, an inserted column,
// formulas without saved results, hidden content, frozen panes) compared,
// planned and painted; openpyxl then has to find the fills at exactly what
// the plans name, and LibreOffice has to convert both copies (scripts/setup
// installs both).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/Painting/Planning/BookPaintPlanBuilder.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;

// Compares the two fixture books, builds a map of paint plans by sheet name for either side,
// paints a copy of both books and reads the copies back through a Python script. The script's
// tab-separated lines become maps keyed by sheet and address, which CheckPairSide holds against
// the plans in two directions: a fill that was found must agree with the plan, and places the plan
// names must turn up among the fills. Plans count rows and columns from 0 while the script counts
// from 1, so keys are shifted by one wherever the two meet. The same copies then go through
// LibreOffice.
std::vector<ExcelReader::SheetPtr> ReadPairSide(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool date1904 = false;
  return ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, date1904);
}

// What read_painted.py prints of one sheet, split into its kinds.
struct PairReadBack {
  std::map<std::string, std::string> SheetLines;  // name -> "state\ttab"
  std::map<std::string, std::string> ViewLines;   // name -> "pane\ttabSelected\tactive cell"
  std::map<std::string, std::string> Cells;       // "sheet!A1" -> fill
  std::map<std::string, std::string> Rows;        // "sheet!r" -> "fill\thidden"
  std::map<std::string, std::string> Columns;     // "sheet!c" -> "fill\thidden" (1-based)
  // Stays empty when the output has no "active" line.
  std::string Active;
};

// The first field picks the map and the later ones are read by position, so the script has to
// print the full set of fields for a kind. Lines of an unknown kind are ignored.
PairReadBack ParsePairReadBack(const std::string& output) {
  PairReadBack r;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    // getline yields nothing after a final tab, so an empty last field would be lost; absent
    // values need a word such as "None".
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f[0] == "active") r.Active = f[1];
    if (f[0] == "sheet") r.SheetLines[f[1]] = f[2] + "\t" + f[3];
    if (f[0] == "view") r.ViewLines[f[1]] = f[2] + "\t" + f[3] + "\t" + f[4];
    if (f[0] == "cell") r.Cells[f[1] + "!" + f[2]] = f[3];
    if (f[0] == "row") r.Rows[f[1] + "!" + f[2]] = f[3] + "\t" + f[4];
    if (f[0] == "col") {
      // One line may cover a range with both ends included: columns 3 to 5 of "Data" become the
      // keys Data!3, Data!4 and Data!5, which lets the checks look up single columns.
      for (int c = std::stoi(f[2]); c <= std::stoi(f[3]); ++c)
        r.Columns[f[1] + "!" + std::to_string(c)] = f[4] + "\t" + f[5];
    }
  }
  return r;
}

// The fill a cell must show by the plan: differing cell, one-sided row,
// one-sided column, moved row, moved column, in that order.
std::optional<std::string> ExpectedPairFill(const SheetPaintPlan& plan, int row, int column) {
  const PaintColors& colors = PaintColors::Default();
  const std::string address = Core::Model::A1::ToAddress(row, column);
  if (plan.DiffCellAddresses->contains(address)) return colors.DiffCell;
  // Both axes are tested for one-sidedness before either is tested for a move, so a cell where a
  // moved row crosses an inserted column expects the one-sided colour.
  if (plan.RedundantRows->contains(row) || plan.RedundantColumns->contains(column)) return colors.Redundant;
  if (plan.MovedRows->contains(row) || plan.MovedColumns->contains(column)) return colors.Moved;
  // No solid fill is expected. Cells with an unknown result are not considered here; the caller
  // looks at those first.
  return std::nullopt;
}

// "Sheet!rest" split at the last "!".
std::pair<std::string, std::string> SplitPairKey(const std::string& key) {
  // A sheet name may itself contain "!", but an address or number cannot, so the last one is the
  // separator: "x!y!B2" gives "x!y" and "B2".
  const std::size_t bang = key.rfind('!');
  return {key.substr(0, bang), key.substr(bang + 1)};
}

// Mismatches are reported with EXPECT so that one run lists them all. The ASSERT on the address
// leaves only this function, and the calling test goes on.
void CheckPairSide(const std::string& source, const SheetPlans& plans, const PairReadBack& back,
                   const std::string& side) {
  SCOPED_TRACE(side);
  const PaintColors& colors = PaintColors::Default();
  // Used for a sheet whose plan is missing or null. planOf returns a reference, so this object has
  // to outlive the calls to it.
  const SheetPaintPlan none;
  auto planOf = [&](const std::string& sheet) -> const SheetPaintPlan& {
    auto it = plans->find(sheet);
    return it != plans->end() && it->second ? *it->second : none;
  };

  // Every fill openpyxl finds is one the plan asks for ...
  for (const auto& [key, fill] : back.Cells) {
    const auto [sheet, address] = SplitPairKey(key);
    const SheetPaintPlan& plan = planOf(sheet);
    Core::Model::A1::Position p;
    ASSERT_TRUE(Core::Model::A1::TryParse(address, p)) << key;
    const auto expected = ExpectedPairFill(plan, p.first, p.second);
    // Tested before the solid fills, so an unknown cell inside a one-sided row must still show the
    // pattern. Only the pattern name is compared, not the colour after the colon.
    if (plan.UnknownCellAddresses->contains(address)) {
      EXPECT_TRUE(fill.starts_with("gray125:")) << key << " " << fill;
    } else {
      // Cells without a planned fill may be listed too, and then have to read "none"; for rows and
      // columns the script's word is "None".
      EXPECT_EQ(fill, expected ? "solid:" + *expected : "none") << key;
    }
  }
  for (const auto& [key, fill] : back.Rows) {
    const auto [sheet, number] = SplitPairKey(key);
    const SheetPaintPlan& plan = planOf(sheet);
    // Row 5 in the output is row 4 in the plan.
    const int row = std::stoi(number) - 1;
    // Same precedence as for cells: a row in both sets would have to show the one-sided colour.
    const std::string want = plan.RedundantRows->contains(row) ? "solid:" + colors.Redundant
                             : plan.MovedRows->contains(row)   ? "solid:" + colors.Moved
                                                               : "None";
    EXPECT_EQ(fill, want + "\t0") << key;  // and no row stays hidden
  }
  for (const auto& [key, fill] : back.Columns) {
    const auto [sheet, number] = SplitPairKey(key);
    const SheetPaintPlan& plan = planOf(sheet);
    const int column = std::stoi(number) - 1;
    const std::string want = plan.RedundantColumns->contains(column) ? "solid:" + colors.Redundant
                             : plan.MovedColumns->contains(column)   ? "solid:" + colors.Moved
                                                                     : "None";
    EXPECT_EQ(fill, want + "\t0") << key;
  }
  // ... and everything the plans name shows its fill, and so does the tab.
  for (const auto& [sheet, plan] : *plans) {
    if (!plan) continue;
    for (const std::string& address : *plan->DiffCellAddresses) {
      // Presence is enough here, because the loop over back.Cells has already compared the fill of
      // whatever was found.
      EXPECT_EQ(back.Cells.count(sheet + "!" + address), 1u) << sheet << "!" << address;
    }
    for (const std::string& address : *plan->UnknownCellAddresses) {
      EXPECT_EQ(back.Cells.count(sheet + "!" + address), 1u) << sheet << "!" << address;
    }
    for (int row : *plan->RedundantRows) EXPECT_EQ(back.Rows.count(sheet + "!" + std::to_string(row + 1)), 1u) << row;
    for (int row : *plan->MovedRows) EXPECT_EQ(back.Rows.count(sheet + "!" + std::to_string(row + 1)), 1u) << row;
    for (int column : *plan->RedundantColumns) {
      EXPECT_EQ(back.Columns.count(sheet + "!" + std::to_string(column + 1)), 1u) << column;
    }
    // A sheet that exists on one side only takes that colour even if its plan also reports
    // differences.
    const std::string tab = plan->IsRedundantSheet ? colors.Redundant
                            : plan->HasDiff        ? colors.DiffSheetTab
                                                   : colors.SameSheetTab;
    EXPECT_EQ(back.SheetLines.at(sheet), "visible\t" + tab) << sheet;  // hidden sheets revealed
  }
  // The plans name rows and columns, not the cells in them. A cell's own style hides the fill of
  // its row or column in a spreadsheet, so cells stored in the source must have been given the
  // fill themselves.
  for (const auto& sheet : ReadPairSide(source)) {
    const SheetPaintPlan& plan = planOf(sheet->Name());
    for (const auto& cell : sheet->Cells()) {
      if (ExpectedPairFill(plan, cell.Row(), cell.Column())) {
        EXPECT_EQ(back.Cells.count(sheet->Name() + "!" + cell.Address()), 1u) << cell.Address();
      }
    }
  }
}

TEST(PairPaintTests, ComparedPairIsPaintedWhereThePlansSayAndOpensElsewhere) {
  // scripts/setup installs both; a machine without them fails here.
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  ASSERT_TRUE(HasOpenpyxl()) << "python3-openpyxl is not installed: run scripts/setup";

  const std::string sourceA = Fixture("pair_a.xlsx"), sourceB = Fixture("pair_b.xlsx");
  const auto sheetsA = ReadPairSide(sourceA);
  const auto sheetsB = ReadPairSide(sourceB);
  const Core::Comparison::ComparisonOptions options;
  // The pairing is an input of Compare and decides which sheets are held against one another, so
  // it has to be made first.
  const auto pairing = Core::Comparison::BookComparator::AutoPairSheets(sheetsA, sheetsB, options);
  const auto comparison =
      Core::Comparison::BookComparator::Compare({.A = sheetsA, .B = sheetsB, .Pairing = pairing, .Options = options});
  const auto [plansA, plansB] = BookPaintPlanBuilder::Build(comparison);

  // The pair shows every kind of difference the painter marks.
  const SheetPaintPlan& a = *plansA->at("Data");
  const SheetPaintPlan& b = *plansB->at("Data");
  // With empty sets the loops in CheckPairSide would pass without looking at anything, so the
  // fixtures must really produce these differences.
  EXPECT_FALSE(a.DiffCellAddresses->empty());
  EXPECT_FALSE(a.RedundantRows->empty());
  EXPECT_FALSE(b.RedundantRows->empty());
  EXPECT_FALSE(b.RedundantColumns->empty());
  EXPECT_FALSE(a.MovedRows->empty());
  EXPECT_FALSE(b.MovedRows->empty());
  // One side with unknown cells is enough; this fails only when both sets are empty.
  EXPECT_FALSE(a.UnknownCellAddresses->empty() && b.UnknownCellAddresses->empty());

  TempFolder folder;
  // The names go beyond ASCII, so the painter and both outside tools have to handle such paths.
  const std::string copyA = folder / "【3kq9】【A】pair_a.xlsx", copyB = folder / "【3kq9】【B】pair_b.xlsx";
  const PaintViewSpec view = PaintViewSpec::Reset({"Data"});
  for (const auto& [source, copy, plans] : {std::tuple{sourceA, copyA, plansA}, std::tuple{sourceB, copyB, plansB}}) {
    const PaintOutcome outcome = ExcelPainter::Paint({.SrcPath = source,
                                                      .DstPath = copy,
                                                      .BySheet = plans,
                                                      .Colors = PaintColors::Default(),
                                                      .View = view,
                                                      .Reveal = PaintRevealSpec::Tidy(),
                                                      .Password = std::nullopt,
                                                      .ShowLegend = true});
    EXPECT_TRUE(outcome.Unpainted->empty()) << copy;
    EXPECT_EQ(outcome.ActiveSheet, "Data");
  }

  {
    const std::string script = std::string(RUVEX_SOURCE_DIR) + "/Ruvex.Excel/tests/Painting/read_painted.py";
    for (const auto& [source, copy, plans, side] :
         {std::tuple{sourceA, copyA, plansA, "A"}, std::tuple{sourceB, copyB, plansB, "B"}}) {
      // Both rounds use the same log file. RunProgram truncates it at the start and returns its
      // text, so the second round does not see lines of the first.
      auto read = RunProgram({"/usr/bin/python3", script, copy}, folder.path / "openpyxl.log");
      ASSERT_TRUE(read);
      // Stops before parsing, since a Python traceback does not have the fields the parser
      // indexes.
      ASSERT_EQ(read->ExitCode, 0) << read->Output;
      const PairReadBack back = ParsePairReadBack(read->Output);
      CheckPairSide(source, plans, back, side);
      EXPECT_EQ(back.Active, "Data");
      // A literal value, independent of the plan: CheckPairSide derives its expected tab from
      // HasDiff and would agree with a plan that had it wrong.
      EXPECT_EQ(back.SheetLines.at("Data"), "visible\tFFFFFF00");
      // Views scrolled home, the cursor on the first cell below the frozen panes.
      EXPECT_EQ(back.ViewLines.at("Data"), side == std::string("A") ? "B2\t1\tB2" : "C3\t1\tC3");
      EXPECT_EQ(back.ViewLines.at("Hidden"), "None\t0\tA1");
    }
  }
  {
    // LibreOffice shares one running instance per profile, so a profile of its own keeps the run
    // apart from the user's settings and from an office already open.
    const std::string profile = "file://" + (folder.path / "profile").string();
    auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                 "pdf", "--outdir", folder.path.string(), copyA, copyB},
                                folder.path / "soffice.log");
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->ExitCode, 0) << converted->Output;
    // The exit code is not relied on alone: the output must be free of "Error" and both PDF files
    // must exist.
    EXPECT_EQ(converted->Output.find("Error"), std::string::npos) << converted->Output;
    for (const char* pdf : {"【3kq9】【A】pair_a.pdf", "【3kq9】【B】pair_b.pdf"}) {
      EXPECT_TRUE(std::filesystem::exists(folder.path / pdf)) << converted->Output;
    }
  }
}

}  // namespace
}  // namespace Ruvex::Excel
