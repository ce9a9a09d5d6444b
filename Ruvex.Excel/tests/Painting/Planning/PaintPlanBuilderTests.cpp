/*
 * Checks how the results of a two-way comparison turn into paint plans, one for each side. Most
 * tests build a comparison by hand from small sheets, pass it to the builder and compare the
 * addresses, row numbers and index maps of the pair of plans that comes back. One test runs the
 * real sheet comparator instead, so that the order of its differences is covered too. The last
 * test goes up a level to whole books, where plans are looked up by sheet name.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Excel/Painting/Planning/BookPaintPlanBuilder.h"
#include "Ruvex.Excel/Painting/Planning/PaintPlanBuilder.h"

namespace Ruvex::Excel {
namespace {

using namespace Core::Comparison;
using Core::Model::Cell;
using Core::Model::ChartDataLabel;
using Core::Model::ChartSeries;
using Core::Model::Sheet;
using Core::Model::SheetChart;
using Core::Model::SheetObject;
using Core::Model::SheetObjectKind;

// Copies into an ordered std::set, so that an expectation depends on the members alone and not on
// the order in which the plan's own set yields them.
std::set<std::string> Of(const TextSet& set) { return {set.begin(), set.end()}; }
std::set<int> Of(const IndexSet& set) { return {set.begin(), set.end()}; }

// Everything but row and text is fixed, so two calls with the same arguments describe identical
// shapes. The tests on repeated shapes rely on this.
SheetObject Shape(int row, const std::string& text) {
  return SheetObject(SheetObjectKind::Shape, row, 0, text, "rect", 10, 10, std::nullopt, std::nullopt);
}

// Both series are copies of one, so series 0 and 1 carry the same labels. Label indexes go up in
// tens to keep a label's index apart from its position in the list: with two labels, position 1
// holds index 10.
SheetChart Chart(int row, int labels) {
  ChartSeries s;
  s.Name = "s";
  for (int i = 0; i < labels; ++i) s.Labels.push_back(ChartDataLabel{i * 10, "l"});
  return SheetChart(row, 0, std::nullopt, "t", {}, {s, s});
}

std::shared_ptr<Sheet> MakeSheet(std::vector<Cell> cells, std::vector<SheetObject> objects = {},
                                 std::vector<SheetChart> charts = {}) {
  auto sheet = std::make_shared<Sheet>("S", std::move(cells),
                                       std::make_shared<const std::vector<SheetObject>>(std::move(objects)));
  // The constructor takes cells and objects but no charts, so the charts have to be attached
  // afterwards.
  sheet->SetCharts(std::make_shared<const std::vector<SheetChart>>(std::move(charts)));
  return sheet;
}

// Each pair below stands for one way in which cells can differ, and its address must turn up in
// the matching set and in no other set checked here. Rows and columns of a Cell count from 0, so
// Cell(2, 2) is C3.
TEST(PaintPlanBuilderTests, CellsCommentsLinesAndUnknownCells) {
  auto a = MakeSheet({Cell(0, 0, "x", "note"), Cell(5, 1, "y", "in a one-side row"), Cell(1, 4, "z", "column")});
  auto b = MakeSheet({Cell(0, 0, "x", "other note")});
  auto c = std::make_shared<SheetComparison>();
  c->Sheets = {a, b};
  // With comparison by formula, the second pair counts as equal because both sides hold R1C1,
  // although the values are 1 and 2. That is why B2 is missing from the expected addresses.
  c->ByFormula = true;
  // The two halves of a pair may sit in different rows. The link pair is C3 on A and C4 on B, and
  // each plan has to use the address of its own side.
  c->DiffCells = SharedList<CellPair>({
      {Cell(0, 0, "x", "note"), Cell(0, 0, "x", "other note")},                        // comment only
      {Cell(1, 1, "1", std::nullopt, "R1C1"), Cell(1, 1, "2", std::nullopt, "R1C1")},  // equal by formula
      {Cell(2, 2, "1", std::nullopt, "RC", std::nullopt, "http://a"),
       Cell(3, 2, "1", std::nullopt, "RC", std::nullopt, "http://b")},  // link differs
      {Cell(4, 0, "v", "only here"), Cell(4, 0, "v")},                  // one-side comment
      {Cell(6, 0, "p"), Cell(7, 0, "q", "new")},
  });
  // The first entry belongs to A and the second to B. A's commented cell at row 5, column 1 lies
  // in a redundant row, and the one at row 1, column 4 in a redundant column; neither is in
  // DiffCells, so their comments can only be found through the sheet.
  c->RedundantRows = {SharedRuns<int>({5}), SharedRuns<int>({9})};
  c->RedundantColumns = {SharedRuns<int>({4}), SharedRuns<int>()};
  // The first number of a match is the line on A and the second the line on B, so row 2 of A moved
  // to row 8 of B.
  c->MovedRows = SharedList<LineMatchQuality>({{2, 8, 1, 0}});
  c->MovedColumns = SharedList<LineMatchQuality>({{3, 1, 0, 0}});
  // The two flags say on which side the value is unknown. Here it is A alone, so B9 appears in A's
  // plan and B's set stays empty.
  c->UnknownCells = SharedList<UnknownCellPair>({{Cell(8, 1, ""), Cell(8, 1, "5"), true, false}});
  auto [pa, pb] = PaintPlanBuilder::Build(c);

  // A1 and A5 are absent because their pairs differ in the comment alone, and such a pair must not
  // fill the cell.
  EXPECT_EQ(Of(pa->DiffCellAddresses), (std::set<std::string>{"C3", "A7"}));
  EXPECT_EQ(Of(pb->DiffCellAddresses), (std::set<std::string>{"C4", "A8"}));
  EXPECT_EQ(Of(pa->DiffCommentAddresses), (std::set<std::string>{"A1"}));
  EXPECT_EQ(Of(pb->DiffCommentAddresses), (std::set<std::string>{"A1"}));
  // A5 comes from a pair with a comment on A only, B6 from redundant row 5 and E2 from redundant
  // column 4.
  EXPECT_EQ(Of(pa->RedundantCommentAddresses), (std::set<std::string>{"A5", "B6", "E2"}));
  // The pair A7 and A8 differs in text and also has a comment on B only, so A8 is listed both as a
  // cell and as a redundant comment.
  EXPECT_EQ(Of(pb->RedundantCommentAddresses), (std::set<std::string>{"A8"}));
  EXPECT_EQ(Of(pa->RedundantRows), (std::set<int>{5}));
  EXPECT_EQ(Of(pb->RedundantRows), (std::set<int>{9}));
  EXPECT_EQ(Of(pa->RedundantColumns), (std::set<int>{4}));
  EXPECT_EQ(Of(pa->MovedRows), (std::set<int>{2}));
  EXPECT_EQ(Of(pb->MovedRows), (std::set<int>{8}));
  EXPECT_EQ(Of(pb->MovedColumns), (std::set<int>{1}));
  EXPECT_EQ(Of(pa->UnknownCellAddresses), (std::set<std::string>{"B9"}));
  EXPECT_TRUE(pb->UnknownCellAddresses.empty());
  // The legend's flag follows the unknown cells of its own side, hence true for A and false for B.
  EXPECT_EQ(pa->Legend, PaintLegend::TwoWay(Core::Common::Side::A, true));
  EXPECT_EQ(pb->Legend, PaintLegend::TwoWay(Core::Common::Side::B, false));
  EXPECT_TRUE(pa->HasDiff);
  EXPECT_FALSE(pa->IsRedundantSheet);
  EXPECT_THROW(PaintPlanBuilder::Build(nullptr), Core::Common::ArgumentNullException);
}

// Plans refer to shapes and charts by their index in the sheet's list, and the same item can have
// another index on the other side. Shape "two" is index 1 on A and 0 on B.
TEST(PaintPlanBuilderTests, ObjectsAndChartsByTheirPlaceInTheSheet) {
  auto a = MakeSheet({}, {Shape(0, "one"), Shape(1, "two")}, {Chart(0, 2), Chart(5, 2)});
  auto b = MakeSheet({}, {Shape(1, "two")}, {Chart(0, 2)});
  auto c = std::make_shared<SheetComparison>();
  c->Sheets = {a, b};
  // A's chart 1 is paired with B's chart 0. The numbers in the items come in A, B order: the label
  // range item points at series 0 on A but series 1 on B, and the data label item at label
  // position 1 on A but 5 on B.
  ChartDiff changed{
      ChartDiffKind::Changed, (*a->Charts())[1], (*b->Charts())[0],
      ChartItems({ChartItemDiff::Of(ChartItemKind::Title), ChartItemDiff::Series(ChartItemKind::SeriesChanged, 0, 0),
                  ChartItemDiff::Series(ChartItemKind::LabelRangeChanged, 0, 1),
                  ChartItemDiff::Label(ChartItemKind::DataLabelChanged, 1, 1, 1, 5),
                  ChartItemDiff::Shape(ChartItemKind::ShapeOnlyA, 3, std::nullopt)}),
      ChartCorrespondence::Empty()};
  ChartDiff onlyA{ChartDiffKind::OnlyA, (*a->Charts())[0], std::nullopt, ChartItems(), ChartCorrespondence::Empty()};
  // This chart is built afresh instead of being taken from B's list. B's plan must still end up
  // with one chart paint that carries the marks of the changed pair.
  ChartDiff unknown{ChartDiffKind::OnlyB, std::nullopt, Chart(0, 2), ChartItems(), ChartCorrespondence::Empty()};
  c->ChartDiffs = SharedList<ChartDiff>({changed, onlyA, unknown});
  // Shape "two" is reported for A twice, as Changed and then as OnlyA, and the expected mark is
  // OnlyA. The shape at row 7 is not on the sheet, so it must add no index.
  c->ObjectDiffs = SharedList<ObjectDiff>({ObjectDiff::Changed(Shape(1, "two"), Shape(1, "two")),
                                           ObjectDiff::OnlyA(Shape(1, "two")), ObjectDiff::OnlyA(Shape(7, "gone"))});
  auto [pa, pb] = PaintPlanBuilder::Build(c);

  EXPECT_EQ(*pa->ObjectDiffIndexes, (PaintPlanBuilder::ObjectKinds{{1, ObjectDiffKind::OnlyA}}));
  EXPECT_EQ(*pb->ObjectDiffIndexes, (PaintPlanBuilder::ObjectKinds{{0, ObjectDiffKind::Changed}}));
  ASSERT_EQ(pa->ChartPaints->size(), 2u);
  const ChartPaint& p1 = pa->ChartPaints->at(1);
  EXPECT_TRUE(p1.TitleChanged);
  EXPECT_FALSE(p1.AxisTitlesChanged);
  // The label range item also names series 0 on A, but the series keeps the single mark it got
  // from SeriesChanged. Series 1 has just a changed data label, which does not mark the series
  // itself.
  EXPECT_EQ(*p1.Series, (std::map<int, ChartItemKind, std::less<>>{{0, ChartItemKind::SeriesChanged}}));
  ASSERT_TRUE(p1.Labels);
  // The key holds the label's own index and not its position: position 1 in series 1 of A carries
  // index 10.
  EXPECT_EQ(**p1.Labels, (std::map<LabelKey, ChartItemKind, std::less<>>{{{1, 10}, ChartItemKind::DataLabelChanged}}));
  ASSERT_TRUE(p1.Shapes);
  EXPECT_EQ(**p1.Shapes, (PaintPlanBuilder::ObjectKinds{{3, ObjectDiffKind::OnlyA}}));
  EXPECT_EQ(pa->ChartPaints->at(0).Kind, ChartDiffKind::OnlyA);
  // B: the label index 5 is out of range, the shape is A's; a LabelRangeChanged
  // item marks series 1 only because nothing else did.
  ASSERT_EQ(pb->ChartPaints->size(), 1u);
  const ChartPaint& p0 = pb->ChartPaints->at(0);
  EXPECT_EQ(*p0.Series, (std::map<int, ChartItemKind, std::less<>>{{0, ChartItemKind::SeriesChanged},
                                                                   {1, ChartItemKind::SeriesChanged}}));
  EXPECT_FALSE(p0.Labels);
  EXPECT_FALSE(p0.Shapes);
}

TEST(PaintPlanBuilderTests, OfIdenticalShapesOnlyTheOnesThatDifferAreMarked) {
  // Three identical shapes stacked on A, one on B: the comparison pairs the
  // first and lists the other two as A's alone; those two are marked.
  auto a = MakeSheet({Cell(0, 0, "x")}, {Shape(2, "Note"), Shape(2, "Note"), Shape(2, "Note")});
  auto b = MakeSheet({Cell(0, 0, "x")}, {Shape(2, "Note")});
  const auto c = SheetComparator::Compare(a, b, ComparisonOptions());
  // Guards the expectations below: the marks at 1 and 2 mean something only if the comparator
  // reports the two surplus shapes separately.
  ASSERT_EQ(c->ObjectDiffs.size(), 2u);
  auto [pa, pb] = PaintPlanBuilder::Build(c);
  EXPECT_EQ(*pa->ObjectDiffIndexes,
            (PaintPlanBuilder::ObjectKinds{{1, ObjectDiffKind::OnlyA}, {2, ObjectDiffKind::OnlyA}}));
  EXPECT_TRUE(pb->ObjectDiffIndexes->empty());

  // A place that does not hold the object adds nothing.
  PaintPlanBuilder::ObjectKinds marks;
  // Place 1 exists but holds a "Note" shape, so the object asked for does not match it.
  PaintPlanBuilder::AddObjectIndex(marks, a->Objects(), Shape(5, "Other"), ObjectDiffKind::OnlyA, 1);
  // The object matches, but the list has places 0 to 2, so place 3 is out of range and must be
  // ignored without a read past the end.
  PaintPlanBuilder::AddObjectIndex(marks, a->Objects(), Shape(2, "Note"), ObjectDiffKind::OnlyA, 3);
  EXPECT_TRUE(marks.empty());
}

TEST(PaintPlanBuilderTests, BookPlansBySheetName) {
  auto sheet = MakeSheet({});
  auto compared = std::make_shared<SheetComparison>();
  compared->Sheets = {sheet, sheet};
  auto book = std::make_shared<BookComparison>();
  // The four pairs cover a compared sheet, one on B only, one on A only, and one with both names
  // but no comparison. The last gets no plan on either side, which leaves two plans in each map.
  book->SheetPairs = SharedList<SheetPairComparison>({{"S1", "T1", compared},
                                                      {std::nullopt, "OnlyB", nullptr},
                                                      {"OnlyA", std::nullopt, nullptr},
                                                      {"X", "Y", nullptr}});
  auto [a, b] = BookPaintPlanBuilder::Build(book);
  EXPECT_EQ(a->size(), 2u);
  EXPECT_EQ(b->size(), 2u);
  EXPECT_TRUE(a->contains("S1"));
  EXPECT_TRUE(b->contains("T1"));
  EXPECT_FALSE(a->contains("X"));
  // A sheet without a counterpart is marked as a whole. It has no comparison to take differences
  // from, so HasDiff stays false while IsRedundantSheet is true.
  const SheetPaintPlan& onlyB = *b->at("OnlyB");
  EXPECT_TRUE(onlyB.IsRedundantSheet);
  EXPECT_FALSE(onlyB.HasDiff);
  EXPECT_EQ(onlyB.Legend, PaintLegend::TwoWay(Core::Common::Side::B, false));
  EXPECT_EQ(a->at("OnlyA")->Legend->Side, Core::Common::Side::A);

  // A book without sheet pairs gives two empty maps and not null pointers, so callers can look up
  // names without a check.
  auto empty = BookPaintPlanBuilder::Build(std::make_shared<BookComparison>());
  EXPECT_TRUE(empty.first->empty());
  EXPECT_TRUE(empty.second->empty());
}

}  // namespace
}  // namespace Ruvex::Excel
