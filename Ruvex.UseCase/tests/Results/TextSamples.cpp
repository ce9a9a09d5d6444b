/*
 * Builds sample comparisons in memory and prints results as plain text to hold against golden
 * files. The samples nest: sheets and extras make a book pair, RichFolder lists book pairs of
 * different outcomes, and RichTree puts that folder at the top of a tree with subfolders. The
 * sideB flag in the builders selects the changed version, so each difference is a small deviation
 * from shared data. Changing a sample changes the golden texts made from it.
 */
#include "Ruvex.UseCase/tests/Results/TextSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Model/BookExtras.h"
#include "Ruvex.Core/Model/PowerQuery.h"
#include "Ruvex.Core/Model/SheetChart.h"
#include "Ruvex.Core/Model/VbaModule.h"

namespace Ruvex::UseCase::Testing {

using Core::Comparison::BookComparator;
using Core::Comparison::BookComparison;
using Core::Comparison::BookPairComparison;
using Core::Comparison::ComparisonOptions;
using Core::Comparison::DirPairComparison;
using Core::Comparison::FolderComparison;
using Core::Comparison::TreeComparison;
using Core::Model::Cell;
using Core::Model::ChartSeries;
using Core::Model::DefinedName;
using Core::Model::Sheet;
using Core::Model::SheetChart;
using Core::Model::SheetObject;
using Core::Model::SheetObjectKind;

// Turns a grid of texts into a sheet. Empty texts produce no cell, and rows may differ in length.
// An extra cell replaces the grid's text at its position, so no position is filled twice by the
// two sources; extras come after all grid cells in the list. The sheet has an empty object list,
// not a null one.
std::shared_ptr<Sheet> GridSheet(const std::string& name, const std::vector<std::vector<std::string>>& rows,
                                 std::vector<Cell> extraCells) {
  std::vector<Cell> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const std::string& text = rows[r][c];
      if (text.empty()) continue;
      bool replaced = false;
      for (auto& extra : extraCells)
        if (extra.Row() == r && extra.Column() == c) replaced = true;
      if (!replaced) cells.emplace_back(r, c, text);
    }
  // Moved only now, because the loop above still reads their positions for each grid cell.
  for (auto& extra : extraCells) cells.push_back(std::move(extra));
  return std::make_shared<Sheet>(name, std::move(cells), std::make_shared<const std::vector<SheetObject>>());
}

namespace {

// Each step for side B works on the indexes the previous step left, so their order matters. With
// cherry gone, fig moves to 5; nectarine goes in there and pushes fig to 6, kiwi to 9 and lemon to
// 10. The result is apple, banana, date, elder, nectarine, kiwi, lemon, fig, grape, honeydew,
// mango, again twelve rows with the header.
std::vector<std::vector<std::string>> FruitRows(bool sideB) {
  std::vector<std::vector<std::string>> rows = {
      {"id", "name", "qty", "price"}, {"1", "apple", "10", "1.20"},   {"2", "banana", "20", "0.50"},
      {"3", "cherry", "30", "4.00"},  {"4", "date", "40", "3.10"},    {"5", "elder", "50", "2.25"},
      {"6", "fig", "60", "2.80"},     {"7", "grape", "70", "5.50"},   {"8", "honeydew", "80", "3.30"},
      {"9", "kiwi", "90", "0.70"},    {"10", "lemon", "100", "0.40"}, {"11", "mango", "110", "1.90"},
  };
  if (!sideB) return rows;
  rows[1][2] = "12";                                                  // a changed cell
  rows.erase(rows.begin() + 3);                                       // cherry deleted
  rows.insert(rows.begin() + 5, {"12", "nectarine", "120", "2.60"});  // inserted
  // kiwi, lemon moved up in front of fig
  std::vector<std::string> kiwi = rows[9], lemon = rows[10];
  rows.erase(rows.begin() + 9, rows.begin() + 11);
  // Both go in at index 6, lemon first, so that kiwi ends up in front of it as before.
  rows.insert(rows.begin() + 6, lemon);
  rows.insert(rows.begin() + 6, kiwi);
  return rows;
}

std::shared_ptr<Sheet> FruitSheet(bool sideB) {
  const std::string comment = sideB ? "checked twice" : "check";
  auto rows = FruitRows(sideB);
  // Row 2 holds banana on both sides, since side B's moves all happen below it. The cell's text is
  // equal and only its comment differs; a change that shifts this row would overwrite another
  // fruit.
  std::vector<Cell> extra = {Cell(2, 1, "banana", comment)};
  auto sheet = GridSheet("Data", rows, std::move(extra));

  // The box exists on both sides and differs in its text alone, while the picture below is only on
  // side B.
  std::vector<SheetObject> objects = {SheetObject(SheetObjectKind::Shape, 1, 5, sideB ? "Grand total" : "Total", "rect",
                                                  100, 50, "Box 1", std::nullopt)};
  if (sideB) objects.emplace_back(SheetObjectKind::Picture, 6, 5, "", "picture", 100, 100, "Logo", std::nullopt);
  // The grid's sheet was made with no objects, so a second one is built from its cells to carry
  // them.
  auto withObjects = std::make_shared<Sheet>("Data", sheet->Cells(),
                                             std::make_shared<const std::vector<SheetObject>>(std::move(objects)));

  ChartSeries series;
  series.Name = "qty";
  // One range differs and the categories stay equal, so the series is changed in a single place.
  series.Values = sideB ? "Data!$C$2:$C$13" : "Data!$C$2:$C$12";
  series.Categories = "Data!$B$2:$B$12";
  std::vector<SheetChart> charts = {SheetChart(8, 6, "Chart 1", sideB ? "Sales 2024" : "Sales", {"Fruit"}, {series})};
  withObjects->SetCharts(std::make_shared<const std::vector<SheetChart>>(std::move(charts)));
  return withObjects;
}

std::shared_ptr<Sheet> PriceSheet(bool sideB) {
  // Side B gains a column "tax" between "net" and "gross".
  std::vector<std::vector<std::string>> rows = {
      {"item", "net", "gross"}, {"pen", "100", "110"}, {"ink", "250", "275"}, {"pad", "400", "440"}};
  if (sideB) {
    // One entry per row, header included, because the loop indexes it by row. The numbers fit the
    // others: net 100 plus tax 10 is gross 110.
    const std::vector<std::string> tax = {"tax", "10", "25", "40"};
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r].insert(rows[r].begin() + 2, tax[r]);
  }
  return GridSheet("Prices", rows);
}

Core::Model::BookExtras Extras(bool sideB) {
  Core::Model::BookExtras extras;
  // Total refers to a different range on each side and Area is equal. Of the names added below,
  // Tax is only on side B and rate only on side A.
  std::vector<DefinedName> names = {
      DefinedName{"Total", std::nullopt, sideB ? "=Data!$C$2:$C$13" : "=Data!$C$2:$C$12"},
      DefinedName{"Area", std::string("Data"), "=Data!$A$1:$D$12"},
  };
  if (sideB)
    names.push_back(DefinedName{"Tax", std::nullopt, "=0.1"});
  else
    names.push_back(DefinedName{"rate", std::nullopt, "=0.08"});
  extras.Names = std::make_shared<const std::vector<DefinedName>>(std::move(names));

  using Core::Model::VbaModule;
  using Core::Model::VbaModuleKind;
  // Module1 differs in its third line only; Helpers exists on side A alone.
  std::vector<VbaModule> modules = {
      VbaModule("Module1", VbaModuleKind::Standard,
                std::vector<std::string>{"Sub Total()", "  x = 1", sideB ? "  y = 3" : "  y = 2", "End Sub"})};
  if (!sideB) modules.emplace_back("Helpers", VbaModuleKind::Standard, std::vector<std::string>{"' helpers"});
  extras.Modules = std::make_shared<const std::vector<VbaModule>>(std::move(modules));

  using Core::Model::PowerQuery;
  std::vector<std::string> query = {"let", "    Source = Excel.CurrentWorkbook()", "in", "    Source"};
  // Index 2 puts the new line between Source and in, so the query differs by one inserted line.
  if (sideB) query.insert(query.begin() + 2, "    Kept = Table.FirstN(Source, 5)");
  extras.Queries =
      std::make_shared<const std::vector<PowerQuery>>(std::vector<PowerQuery>{PowerQuery("Sales", std::move(query))});
  return extras;
}

ComparisonOptions ExtrasOptions() {
  ComparisonOptions options;
  options.CompareExtras = true;
  return options;
}

}  // namespace

// Compares two books holding a changed table, a sheet with an inserted column, and sheets Old and
// New that share neither name nor text. Names, modules and queries are compared too.
BookComparison::Ptr RichBookComparison() {
  const std::vector<SheetPtr> a = {FruitSheet(false), PriceSheet(false), GridSheet("Old", {{"x"}})};
  const std::vector<SheetPtr> b = {FruitSheet(true), PriceSheet(true), GridSheet("New", {{"y"}})};
  const ComparisonOptions options = ExtrasOptions();
  const auto pairing = BookComparator::AutoPairSheets(a, b, options);
  // Compare takes these by address, so they are named variables that live through the call.
  const auto extrasA = Extras(false), extrasB = Extras(true);
  return BookComparator::Compare({.A = a,
                                  .B = b,
                                  .Pairing = pairing,
                                  .Options = options,
                                  .Progress = nullptr,
                                  .Callbacks = {},
                                  .ExtrasA = &extrasA,
                                  .ExtrasB = &extrasB});
}

// Each side builds its own sheet, so the two are equal in content without being the same object.
BookComparison::Ptr SameBookComparison() {
  const std::vector<SheetPtr> a = {GridSheet("Sheet1", {{"a", "b"}, {"1", "2"}})};
  const std::vector<SheetPtr> b = {GridSheet("Sheet1", {{"a", "b"}, {"1", "2"}})};
  const ComparisonOptions options;
  return BookComparator::Compare(
      {.A = a, .B = b, .Pairing = BookComparator::AutoPairSheets(a, b, options), .Options = options});
}

// One pair for each outcome: a book with differences, an equal one, one found only on side A, and
// one that could not be read. The last two have no comparison; the unread one carries a message
// instead. That message is formatted here, so a test that needs a certain language must set it
// before building the sample.
FolderComparison RichFolder() {
  std::vector<BookPairComparison> pairs;
  pairs.push_back({"sales.xlsx", "sales.xlsx", RichBookComparison(), std::nullopt, {}});
  pairs.push_back({"same.xlsx", "same.xlsx", SameBookComparison(), std::nullopt, {}});
  pairs.push_back({"old.xlsx", std::nullopt, nullptr, std::nullopt, {}});
  pairs.push_back(
      {"broken.xlsx", "broken.xlsx", nullptr, Localization::Loc::Format("Text.Unread", "A", "broken.xlsx"), {}});
  return FolderComparison{Core::Comparison::SharedList<BookPairComparison>(std::move(pairs))};
}

TreeComparison RichTree() {
  const FolderComparison top = RichFolder();

  auto inner = std::make_shared<TreeComparison>();
  inner->BookPairs = Core::Comparison::SharedList<BookPairComparison>(
      {BookPairComparison{"plan.xlsx", "plan v2.xlsx", SameBookComparison(), std::nullopt, {}}});
  auto deeper = std::make_shared<TreeComparison>();
  deeper->BookPairs = Core::Comparison::SharedList<BookPairComparison>(
      {BookPairComparison{"q1.xlsx", "q1.xlsx", SameBookComparison(), std::nullopt, {}}});
  // Gives the tree a second level, sub/deeper, so that nested folder labels and depths appear in
  // the output.
  inner->DirPairs = Core::Comparison::SharedList<DirPairComparison>(
      {DirPairComparison{"deeper", "deeper", deeper, nullptr, std::nullopt, {}}});

  // Belongs to the folder added, which has no partner on side A. It is therefore passed as the
  // fourth field of its pair, where the paired folders fill the third.
  auto onlyB = std::make_shared<TreeComparison>();
  onlyB->BookPairs = Core::Comparison::SharedList<BookPairComparison>(
      {BookPairComparison{std::nullopt, "new.xlsx", nullptr, std::nullopt, {}}});

  auto unreadable = std::make_shared<TreeComparison>();
  // The book is named on both sides, and the letter B marks which side is affected; the folder
  // pair below carries the same letter.
  unreadable->BookPairs = Core::Comparison::SharedList<BookPairComparison>(
      {BookPairComparison{"x.xlsx", "x.xlsx", nullptr, std::nullopt, Core::Comparison::VirtualSideLetters({'B'})}});
  DirPairComparison locked{"locked",
                           "locked",
                           unreadable,
                           nullptr,
                           Localization::Loc::Format("Text.Unread", "B", "locked"),
                           Core::Comparison::VirtualSideLetters({'B'})};

  TreeComparison tree;
  tree.BookPairs = top.BookPairs;
  tree.DirPairs = Core::Comparison::SharedList<DirPairComparison>(
      {DirPairComparison{"sub", "sub", inner, nullptr, std::nullopt, {}},
       DirPairComparison{std::nullopt, "added", nullptr, onlyB, std::nullopt, {}}, locked});
  return tree;
}

namespace {
// Siblings are set apart by a blank line unless both are compact: two compact nodes print as
// neighbouring lines. A node without text prints no line of its own and its children keep the
// current depth, so grouping affects the spacing but not the indentation, which is two spaces a
// level.
void PrintNodesAt(const std::vector<DiffTextRenderer::TextNode>& nodes, int depth, std::string& out) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0 && !(nodes[i - 1].Compact && nodes[i].Compact)) out += '\n';
    if (nodes[i].HasText()) {
      out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + nodes[i].Line->Text + '\n';
      PrintNodesAt(nodes[i].Children, depth + 1, out);
    } else {
      PrintNodesAt(nodes[i].Children, depth, out);
    }
  }
}
}  // namespace

std::string PrintNodes(const std::vector<DiffTextRenderer::TextNode>& nodes) {
  std::string out;
  PrintNodesAt(nodes, 0, out);
  return out;
}

// Writes one line per row as depth, kind and path, such as 1 book sales.xlsx.
std::string PrintRowPaths(const std::vector<ComparisonRow>& rows) {
  std::string out;
  for (const auto& row : rows) out += std::to_string(row.Depth) + " " + row.kind + " " + row.path + "\n";
  return out;
}

void ExpectGolden(const std::string& name, const std::string& text) {
  const std::string path = std::string(RUVEX_SOURCE_DIR) + "/Ruvex.UseCase/tests/golden/" + name;
  // Only the exact value 1 rewrites the golden file. Such a run compares nothing, so the new text
  // has to be looked over by hand.
  if (const char* update = std::getenv("RUVEX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  // Read in binary, as it was written, so that line endings are compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  // A failed ASSERT leaves only this function, and the calling test goes on.
  ASSERT_TRUE(in.good()) << "missing golden text " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), text) << "golden text " << name;
}

}  // namespace Ruvex::UseCase::Testing
