// A real workbook triple (tests/fixtures/make_threeway_paint_fixtures.py: edits
// on one side, the same edit on both, a conflicting edit, inserted, deleted
// and moved rows, a renamed sheet, a changed chart title and text box)
// compared three ways, planned and painted; openpyxl then has to find the
// three-way tones at exactly what the plans name, and LibreOffice has to
// convert all three copies (scripts/setup installs both).

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <tuple>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintColors.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintPlanBuilder.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;
using Colors = ThreeWayPaintColors;

// The diagnostics and the date system flag are out-parameters the reader asks for. They end with
// this call, so callers get the sheets alone.
std::vector<ExcelReader::SheetPtr> ReadTripleBook(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool date1904 = false;
  return ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, date1904);
}

// What read_painted.py prints of one copy: "sheet!A1" -> "fill\tred font",
// "sheet!row" -> fill, sheet -> tab colour.
struct TripleReadBack {
  // Row keys carry the sheet's one-based row number, while the plans index rows from zero.
  // CheckTripleCopy converts between the two.
  std::map<std::string, std::string> Cells, Rows, Tabs;
};

// Splits the script's output at tabs and files each line by its first field. A cell line needs
// five fields, a row or sheet line four. The last field must not be empty, because getline yields
// nothing after a trailing tab. Lines with another first field are ignored.
TripleReadBack ParseTripleReadBack(const std::string& output) {
  TripleReadBack r;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f[0] == "sheet") r.Tabs[f[1]] = f[3];
    // A line of cell, Data, B3, solid:X and 1 becomes the key "Data!B3" with the value "solid:X",
    // a tab and "1". AsReadBack builds the same shape from a plan, so the two compare as plain
    // strings.
    if (f[0] == "cell") r.Cells[f[1] + "!" + f[2]] = f[3] + "\t" + f[4];
    if (f[0] == "row") r.Rows[f[1] + "!" + f[2]] = f[3];
  }
  return r;
}

// The fill text a cell must show: its own mark, else its row's, else its column's.
std::optional<std::string> ExpectedTripleFill(const SheetPaintPlan& plan, int row, int column) {
  // Cell paints are keyed by address text, row and column paints by zero-based index, hence the
  // conversion for the first lookup only.
  const std::string address = Core::Model::A1::ToAddress(row, column);
  if (plan.CellPaints->contains(address)) return plan.CellPaints->at(address).ToFillText();
  if (plan.RowPaints->contains(row)) return plan.RowPaints->at(row).ToFillText();
  if (plan.ColumnPaints->contains(column)) return plan.ColumnPaints->at(column).ToFillText();
  return std::nullopt;
}

// Turns a plan's fill text into the form ParseTripleReadBack stores for a cell: the fill after
// "solid:", a tab, then 1 for a red font or 0 for none.
std::string AsReadBack(const std::string& fillText) {
  const auto [fill, red] = ClassPaint::Parse(fillText);
  return "solid:" + fill + "\t" + (red ? "1" : "0");
}

// Compares one painted copy with its plans in both directions. The first two loops check the value
// of every fill found; the later ones only need to check that the planned keys are there. The
// source book is read as well, because a row or column mark also covers cells that no plan lists
// by address.
void CheckTripleCopy(const std::string& source, const SheetPlans& plans, const TripleReadBack& back) {
  // A sheet without a plan makes at() throw and so fails the test; each sheet read back must have
  // one, even if that plan is empty.
  const auto planOf = [&](const std::string& sheet) { return plans->at(sheet); };
  // Every fill openpyxl finds is one the plan asks for ...
  for (const auto& [key, fill] : back.Cells) {
    // The last exclamation mark is the separator: an address contains none, but a sheet name may.
    const std::size_t bang = key.rfind('!');
    Core::Model::A1::Position p;
    // A failed ASSERT leaves this function only. The test then goes on with the next copy.
    ASSERT_TRUE(Core::Model::A1::TryParse(key.substr(bang + 1), p)) << key;
    const auto expected = ExpectedTripleFill(*planOf(key.substr(0, bang)), p.first, p.second);
    // The read-back may also list cells without a mark. Those must show neither a fill nor a red
    // font, which reads as "none", a tab and "0".
    EXPECT_EQ(fill, expected ? AsReadBack(*expected) : "none\t0") << key;
  }
  for (const auto& [key, fill] : back.Rows) {
    const std::size_t bang = key.rfind('!');
    const SheetPaintPlan& plan = *planOf(key.substr(0, bang));
    // Key "Data!9" stands for plan row 8.
    const int row = std::stoi(key.substr(bang + 1)) - 1;
    // Rows are compared by fill alone, without the red flag, and an unpainted row reads "None"
    // with a capital, unlike a cell.
    EXPECT_EQ(fill, plan.RowPaints->contains(row) ? "solid:" + plan.RowPaints->at(row).Fill : "None") << key;
  }
  // ... and everything the plans name shows its fill, and so does the tab.
  for (const auto& [sheet, plan] : *plans) {
    for (const auto& [address, paint] : *plan->CellPaints) {
      // Presence is enough here, since the first loop has already compared the fill of every key
      // that exists.
      EXPECT_EQ(back.Cells.count(sheet + "!" + address), 1u) << sheet << "!" << address;
    }
    for (const auto& [row, paint] : *plan->RowPaints) {
      EXPECT_EQ(back.Rows.count(sheet + "!" + std::to_string(row + 1)), 1u) << sheet << " row " << row;
    }
    // A sheet whose plan has no tab colour must still be reported, with "None".
    EXPECT_EQ(back.Tabs.at(sheet), plan->TabColor.value_or("None")) << sheet;
  }
  // Walks the cells that really exist in the source and asks for a read-back entry wherever a
  // cell, row or column mark reaches them. This is the only check that a column mark arrived on
  // its cells.
  for (const auto& sheet : ReadTripleBook(source)) {
    for (const auto& cell : sheet->Cells()) {
      if (ExpectedTripleFill(*planOf(sheet->Name()), cell.Row(), cell.Column())) {
        EXPECT_EQ(back.Cells.count(sheet->Name() + "!" + cell.Address()), 1u) << sheet->Name() << cell.Address();
      }
    }
  }
}

// Looks at the cell's own mark only. An empty result does not rule out a row or column mark on the
// same cell.
std::string CellFill(const SheetPlans& plans, const std::string& sheet, const std::string& address) {
  const auto& cells = *plans->at(sheet)->CellPaints;
  return cells.contains(address) ? cells.at(address).ToFillText() : "";
}

// Runs the whole path in order: read, compare, plan, check the plans, paint, read back with
// openpyxl, convert with LibreOffice. The plans are checked against fixed expectations first,
// because the later steps use them as the measure for the painted copies.
TEST(TriplePaintTests, ComparedTripleIsPaintedInItsTonesWhereThePlansSayAndOpensElsewhere) {
  // A missing tool fails the test instead of skipping it, so the outside checks cannot drop out
  // unnoticed.
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  ASSERT_TRUE(HasOpenpyxl()) << "python3-openpyxl is not installed: run scripts/setup";

  const std::string sources[] = {std::string(RUVEX_FIXTURES_DIR) + "/paint3_o.xlsx",
                                 std::string(RUVEX_FIXTURES_DIR) + "/paint3_a.xlsx",
                                 std::string(RUVEX_FIXTURES_DIR) + "/paint3_b.xlsx"};
  const auto o = ReadTripleBook(sources[0]), a = ReadTripleBook(sources[1]), b = ReadTripleBook(sources[2]);
  Core::Comparison::ThreeWay::ThreeWayBooks books;
  books.O = o;
  books.A = a;
  books.B = b;
  const auto comparison = Core::Comparison::ThreeWay::ThreeWayBookComparator::Compare(books, {});
  const auto plans = ThreeWayPaintPlanBuilder::Build(comparison);

  // The triple shows every kind of three-way mark.
  EXPECT_EQ(CellFill(plans.O, "Data", "B3"), Colors::CellA);  // key2 by A
  // B still has O's value for key2, so the edit is marked on O and A but leaves nothing on B.
  EXPECT_EQ(CellFill(plans.B, "Data", "B3"), "");
  EXPECT_EQ(CellFill(plans.O, "Data", "C4"), Colors::CellB);                         // key3 by B
  EXPECT_EQ(CellFill(plans.O, "Data", "D5"), Colors::CellBoth);                      // key4 alike
  // A conflict adds "|R", the red font, to the fill. O carries the tone for both sides, while B
  // carries its own.
  EXPECT_EQ(CellFill(plans.O, "Data", "B6"), std::string(Colors::CellBoth) + "|R");  // key5 conflict
  EXPECT_EQ(CellFill(plans.B, "Data", "B6"), std::string(Colors::CellB) + "|R");
  // Row indexes belong to each book. Index 8 is sheet row 9 in both of these lines, yet it names
  // the inserted row in A and the key8 row in O.
  EXPECT_EQ(plans.A->at("Data")->RowPaints->at(8).Fill, Colors::BandA);   // the inserted row
  EXPECT_EQ(plans.O->at("Data")->RowPaints->at(8).Fill, Colors::BandB);   // key8 deleted in B
  // A moved row is marked where it left and where it arrived: index 11 in O and index 2 in A.
  EXPECT_EQ(plans.O->at("Data")->RowPaints->at(11).Fill, Colors::BandA);  // key11 moved in A
  EXPECT_EQ(plans.A->at("Data")->RowPaints->at(2).Fill, Colors::BandA);
  EXPECT_EQ(plans.O->at("Data")->TabColor, Colors::StrongBoth);
  // Plans are keyed by each book's own sheet name, so the renamed sheet is "Notes" in O and A but
  // "Team notes" in B.
  EXPECT_EQ(plans.O->at("Notes")->TabColor, Colors::CellB);  // renamed in B
  EXPECT_EQ(plans.B->at("Team notes")->TabColor, Colors::CellB);
  EXPECT_FALSE(plans.A->at("Notes")->TabColor);
  EXPECT_EQ(plans.A->at("Data")->ChartPaints->at(0).TitleArgb, Colors::CellA);
  EXPECT_TRUE(plans.B->at("Data")->ChartPaints->empty());
  EXPECT_EQ(plans.B->at("Data")->ObjectPaints->at(0).Fill, Colors::CellB);
  EXPECT_TRUE(plans.A->at("Data")->ObjectPaints->empty());

  // Holds everything the rest of the test writes: the copies, the logs, the LibreOffice profile
  // and the PDFs.
  TempFolder folder;
  const std::string copies[] = {folder / "【7tq2】【O】paint3_o.xlsx", folder / "【7tq2】【A】paint3_a.xlsx",
                                folder / "【7tq2】【B】paint3_b.xlsx"};
  // Sources, copies and plans share the order O, A, B, as the loops tie them together by index
  // alone.
  const SheetPlans planList[] = {plans.O, plans.A, plans.B};
  for (int i = 0; i < 3; ++i) {
    const PaintOutcome outcome = ExcelPainter::Paint({.SrcPath = sources[i],
                                                      .DstPath = copies[i],
                                                      .BySheet = planList[i],
                                                      .Colors = PaintColors::Default(),
                                                      .View = PaintViewSpec::Default(),
                                                      .Reveal = PaintRevealSpec::None(),
                                                      .Password = std::nullopt,
                                                      .ShowLegend = true});
    EXPECT_TRUE(outcome.Unpainted->empty()) << copies[i];
  }

  const std::string script = std::string(RUVEX_SOURCE_DIR) + "/Ruvex.Excel/tests/Painting/read_painted.py";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(copies[i]);
    auto read = RunProgram({"/usr/bin/python3", script, copies[i]}, folder.path / "openpyxl.log");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ExitCode, 0) << read->Output;
    CheckTripleCopy(sources[i], planList[i], ParseTripleReadBack(read->Output));
  }
  // The chart and the text box carry the tone of their change on the books it shows on.
  const auto partOf = [](const std::string& copy, const std::string& part) { return ReadPackage(copy).Parts.at(part); };
  // Searches the raw XML of the part, so this proves that the colour is present, not where it
  // sits. The title was changed in A: O and A must have the tone and B must not.
  EXPECT_NE(partOf(copies[1], "xl/charts/chart1.xml").find("FFA7A7"), std::string::npos);
  EXPECT_NE(partOf(copies[0], "xl/charts/chart1.xml").find("FFA7A7"), std::string::npos);
  EXPECT_EQ(partOf(copies[2], "xl/charts/chart1.xml").find("FFA7A7"), std::string::npos);
  // The text box is the mirror case, changed in B: B and O have the tone, A does not.
  EXPECT_NE(partOf(copies[2], "xl/drawings/drawing1.xml").find("A9CCF5"), std::string::npos);
  EXPECT_NE(partOf(copies[0], "xl/drawings/drawing1.xml").find("A9CCF5"), std::string::npos);
  EXPECT_EQ(partOf(copies[1], "xl/drawings/drawing1.xml").find("A9CCF5"), std::string::npos);

  // A profile of its own keeps this run apart from the user's settings and from a LibreOffice that
  // is already open, which could otherwise take over the request.
  const std::string profile = "file://" + (folder.path / "profile").string();
  auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                               "pdf", "--outdir", folder.path.string(), copies[0], copies[1], copies[2]},
                              folder.path / "soffice.log");
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->ExitCode, 0) << converted->Output;
  // soffice can exit with 0 although a conversion failed, so the output is searched and each PDF
  // is looked for too.
  EXPECT_EQ(converted->Output.find("Error"), std::string::npos) << converted->Output;
  for (const char* pdf : {"【7tq2】【O】paint3_o.pdf", "【7tq2】【A】paint3_a.pdf", "【7tq2】【B】paint3_b.pdf"}) {
    EXPECT_TRUE(std::filesystem::exists(folder.path / pdf)) << converted->Output;
  }
}

}  // namespace
}  // namespace Ruvex::Excel
