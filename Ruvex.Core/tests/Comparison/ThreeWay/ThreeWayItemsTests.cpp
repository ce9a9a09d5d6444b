/*
 * Checks how the shape and chart changes of sides A and B, each found against the origin O, merge
 * into one classed change per item. Most tests build three small sheets, run the whole sheet
 * comparator and read the merged Objects or Charts, sometimes with the halves OA and OB behind
 * them. The last test skips the comparator: it writes chart changes by hand and splits them into
 * parts. The sheet helpers give the same cells to each sheet, so differences come from the shapes
 * and charts alone.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartParts.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayItems.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Model::Cell;
using Ruvex::Core::Model::Sheet;
using Ruvex::Core::Model::SheetChart;
using Ruvex::Core::Model::SheetObject;
using Ruvex::Core::Model::SheetObjectKind;
using Ruvex::Core::Testing::Chart;
using Ruvex::Core::Testing::Series;
using C = ThreeWayClass;

namespace {

// Row, text, width and kind can vary; the other values are fixed, so two boxes differ just in what
// a test passes.
SheetObject Box(int row, std::string text, std::int64_t width = 100, SheetObjectKind kind = SheetObjectKind::Shape) {
  return SheetObject(kind, row, 1, std::move(text), std::string("rect"), width, 50, std::nullopt, std::nullopt);
}

// Six rows of distinct cells, with the given shapes (null: unreadable).
std::shared_ptr<Sheet> WithObjects(const char* name, std::optional<std::vector<SheetObject>> objects) {
  std::vector<Cell> cells;
  // Each row has its own text, "row0" to "row5", repeated on every sheet. Rows therefore match one
  // to one, and a shape's row number means the same row on all sides.
  for (int r = 0; r < 6; ++r) cells.emplace_back(r, 0, "row" + std::to_string(r));
  auto sheet = std::make_shared<Sheet>(
      name, std::move(cells),
      objects ? std::make_shared<const std::vector<SheetObject>>(std::move(*objects)) : nullptr);
  // An empty vector is a sheet without shapes, nullopt a sheet whose shapes are unknown. The null
  // list and the flag are set together to express the second.
  if (!objects) sheet->SetObjectsUnreadable(true);
  return sheet;
}

// The shape list is empty, not unreadable, so no entry for unread shapes mixes with the chart
// changes.
std::shared_ptr<Sheet> WithCharts(const char* name, std::vector<SheetChart> charts) {
  auto sheet = WithObjects(name, std::vector<SheetObject>{});
  Ruvex::Core::Testing::SetCharts(*sheet, std::move(charts));
  return sheet;
}

ThreeWaySheetComparison::Ptr Compare(const SheetPtr& o, const SheetPtr& a, const SheetPtr& b) {
  return ThreeWaySheetComparator::Compare(o, a, b, ComparisonOptions{});
}

// Keeps the order of the changes, so the expected lists below check order as well as class.
std::vector<C> ClassesOf(const SharedList<ThreeWayObjectChange>& changes) {
  std::vector<C> out;
  for (const auto& c : changes) out.push_back(c.Class);
  return out;
}

}  // namespace

TEST(ThreeWayItems, ShapesOfTheOriginAreTiedThroughIt) {
  const auto o = WithObjects("O", std::vector{Box(1, "T"), Box(3, "keep")});
  // Both changed the text the same way, in different sizes: Same.
  auto r = Compare(o, WithObjects("A", std::vector{Box(1, "U", 300), Box(3, "keep")}),
                   WithObjects("B", std::vector{Box(1, "U", 50), Box(3, "keep")}));
  // One class for two shapes: "keep" is equal on both sides and gives no entry.
  EXPECT_EQ(ClassesOf(r->Objects), std::vector<C>{C::Same});
  // Changed by A, deleted by B: Conflict; deleted by both: Same.
  r = Compare(o, WithObjects("A", std::vector{Box(1, "U"), Box(3, "keep")}),
              WithObjects("B", std::vector{Box(3, "keep")}));
  EXPECT_EQ(ClassesOf(r->Objects), std::vector<C>{C::Conflict});
  r = Compare(o, WithObjects("A", std::vector{Box(3, "keep")}), WithObjects("B", std::vector{Box(3, "keep")}));
  EXPECT_EQ(ClassesOf(r->Objects), std::vector<C>{C::Same});
  // Changed only by B: B's, A unchanged with its equal shape kept.
  r = Compare(o, WithObjects("A", std::vector{Box(1, "T"), Box(3, "keep")}),
              WithObjects("B", std::vector{Box(1, "V"), Box(3, "keep")}));
  ASSERT_EQ(r->Objects.size(), 1u);
  const auto& change = r->Objects->front();
  EXPECT_EQ(change.Class, C::B);
  EXPECT_EQ(change.A, ThreeWayObjectSide::With(ItemState::Unchanged, std::nullopt, Box(1, "T")));
  EXPECT_EQ(change.B.State, ItemState::Changed);
  EXPECT_TRUE(change.HasCertainChange());
}

TEST(ThreeWayItems, IdenticalShapesAreToldApartByTheirPlaceInTheOrigin) {
  // Three identical shapes in O. A changes the third to "x"; B changes the
  // second to "y" and the third to "x". Each half pairs its unchanged copies
  // with the first twins, so the changes are of O's second and third shape:
  // B's alone on the second, the same change of both on the third.
  const auto twin = Box(2, "t");
  // The twins agree in row, text and size, so their index in the list is all that tells them
  // apart.
  const auto o = WithObjects("O", std::vector{twin, twin, twin});
  const auto r = Compare(o, WithObjects("A", std::vector{twin, twin, Box(2, "x")}),
                         WithObjects("B", std::vector{twin, Box(2, "y"), Box(2, "x")}));
  ASSERT_EQ(r->OA->ObjectDiffs.size(), 1u);
  // In a half comparison the origin takes the A place, so IndexA is an index into O: 2 is the
  // third twin.
  EXPECT_EQ(r->OA->ObjectDiffs->front().IndexA, 2);
  ASSERT_EQ(r->OB->ObjectDiffs.size(), 2u);
  // The change of O's shape 2 comes before that of shape 1, so callers can't take the list as
  // sorted by origin index; OIndex tells which shape is meant.
  EXPECT_EQ(ClassesOf(r->Objects), (std::vector<C>{C::Same, C::B}));
  ASSERT_EQ(r->Objects.size(), 2u);
  const auto& both = r->Objects->at(0);
  EXPECT_EQ(both.OIndex, 2);
  EXPECT_EQ(both.A.Object, Box(2, "x"));
  EXPECT_EQ(both.A.Index, 2);
  EXPECT_EQ(both.B.Object, Box(2, "x"));
  EXPECT_EQ(both.B.Index, 2);
  const auto& onlyB = r->Objects->at(1);
  EXPECT_EQ(onlyB.OIndex, 1);
  EXPECT_EQ(onlyB.A.State, ItemState::Unchanged);
  EXPECT_EQ(onlyB.B.Object, Box(2, "y"));
  EXPECT_EQ(onlyB.B.Index, 1);
}

TEST(ThreeWayItems, ShapesAddedOnBothSidesPairByKindGeometryAndText) {
  const auto o = WithObjects("O", std::vector<SheetObject>{});
  // The shapes sit in rows 2 and 3 and still pair, so an equal row is not required.
  auto r = Compare(o, WithObjects("A", std::vector{Box(2, "new")}), WithObjects("B", std::vector{Box(3, "new")}));
  ASSERT_EQ(r->Objects.size(), 1u);
  EXPECT_EQ(r->Objects->front().Class, C::Same);
  EXPECT_FALSE(r->Objects->front().O.has_value());
  EXPECT_EQ(r->Objects->front().A.State, ItemState::Added);
  r = Compare(o, WithObjects("A", std::vector{Box(2, "one")}), WithObjects("B", std::vector{Box(2, "two")}));
  // Without a pair each addition stays a change of its own, A's before B's.
  EXPECT_EQ(ClassesOf(r->Objects), (std::vector<C>{C::A, C::B}));
  // Text, row and size are equal here; the kind alone keeps the two apart.
  r = Compare(o, WithObjects("A", std::vector{Box(2, "x")}),
              WithObjects("B", std::vector{Box(2, "x", 100, SheetObjectKind::Connector)}));
  EXPECT_EQ(ClassesOf(r->Objects), (std::vector<C>{C::A, C::B}));
}

TEST(ThreeWayItems, UnreadableShapesGiveTheUnverifiedClasses) {
  // The origin's shapes unreadable: A and B agree where they are equal, never otherwise.
  const auto unreadable = WithObjects("O", std::nullopt);
  auto r =
      Compare(unreadable, WithObjects("A", std::vector<SheetObject>{}), WithObjects("B", std::vector<SheetObject>{}));
  // Neither side has a shape, yet there is one entry. It carries the fact that the origin was not
  // read, which an empty list would not show.
  ASSERT_EQ(r->Objects.size(), 1u);
  EXPECT_EQ(r->Objects->front().Class, C::Same);
  EXPECT_EQ(r->Objects->front().A.State, ItemState::Absent);
  EXPECT_TRUE(r->Objects->front().OUnreadable);
  r = Compare(unreadable, WithObjects("A", std::vector{Box(1, "x"), Box(3, "y")}),
              WithObjects("B", std::vector{Box(1, "x"), Box(3, "z")}));
  // "y" and "z" form one entry, not one for A and one for B: with the origin unread, neither can
  // be told to be the addition or the change.
  EXPECT_EQ(ClassesOf(r->Objects), (std::vector<C>{C::Same, C::ConflictUnverified}));
  // This holds for the Same entry too: agreement of A and B does not prove a change while the
  // origin is unknown.
  for (const auto& c : r->Objects) EXPECT_TRUE(c.OUnreadable && c.HasUnread() && !c.HasCertainChange());

  // B's shapes unreadable.
  const auto o = WithObjects("O", std::vector{Box(1, "T"), Box(3, "keep"), Box(4, "")});
  r = Compare(o, WithObjects("A", std::vector{Box(1, "changed"), Box(3, "keep"), Box(4, ""), Box(5, "added")}),
              WithObjects("B", std::nullopt));
  // A's changed and added shapes might match or contradict what B holds, hence ConflictUnverified
  // for both. A has two unchanged shapes, "keep" and the one without text, but the list has a
  // single Unchanged entry.
  EXPECT_EQ(ClassesOf(r->Objects), (std::vector<C>{C::ConflictUnverified, C::BUnknown, C::ConflictUnverified}));
  EXPECT_EQ((*r->Objects)[1].A.State, ItemState::Unchanged);
  EXPECT_EQ((*r->Objects)[1].B.State, ItemState::Unreadable);
  EXPECT_EQ((*r->Objects)[2].A.State, ItemState::Added);
  r = Compare(WithObjects("O", std::vector<SheetObject>{}), WithObjects("A", std::vector<SheetObject>{}),
              WithObjects("B", std::nullopt));
  ASSERT_EQ(r->Objects.size(), 1u);
  // Nothing exists on O or A, but B might have added shapes, so one entry stands for that doubt
  // and makes the whole result unverified.
  EXPECT_EQ(r->Objects->front().Class, C::BUnknown);
  EXPECT_EQ(r->Objects->front().A.State, ItemState::Absent);
  EXPECT_TRUE(r->ResultUnverified());
}

TEST(ThreeWayItems, ChartsChangedAndAddedOnBothSides) {
  const auto o = WithCharts("O", {Chart(1, 1, "Sales", {Series("s", "A1:A3")})});
  auto r = Compare(o, WithCharts("A", {Chart(1, 1, "Revenue", {Series("s", "A1:A3")})}),
                   WithCharts("B", {Chart(1, 1, "Revenue", {Series("s", "A1:A3")})}));
  ASSERT_EQ(r->Charts.size(), 1u);
  EXPECT_EQ(r->Charts->front().Class, C::Same);
  r = Compare(o, WithCharts("A", {Chart(1, 1, "Revenue", {Series("s", "A1:A3")})}),
              WithCharts("B", {Chart(1, 1, "Income", {Series("s", "A1:A3")})}));
  ASSERT_EQ(r->Charts.size(), 1u);
  EXPECT_EQ(r->Charts->front().Class, C::Conflict);
  const auto parts = ThreeWayChartParts::Of(r->Charts->front());
  // The charts differ in the title alone, so the conflict breaks down into a single part.
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].Class, C::Conflict);

  // Untitled charts with the same contents and different names: paired in the second pass.
  const auto named = [](const char* name, int row) {
    // The title is nullopt, so the name passed in is what differs between two such charts in the
    // same row.
    return SheetChart(row, 1, std::string(name), std::nullopt, {}, {Series("s", "B1:B3")});
  };
  const auto empty = WithCharts("O", {});
  r = Compare(empty, WithCharts("A", {named("Chart 1", 2)}), WithCharts("B", {named("Chart 7", 2)}));
  ASSERT_EQ(r->Charts.size(), 1u);
  EXPECT_EQ(r->Charts->front().Class, C::Same);
  EXPECT_FALSE(r->Charts->front().O.has_value());
  // The heading keys differ, which shows that the pair above was made by contents and not by
  // heading.
  EXPECT_NE(ThreeWayItems::HeadingKey(named("Chart 1", 2)), ThreeWayItems::HeadingKey(named("Chart 7", 2)));

  // An untitled chart still yields a content string for its title, the single character \x02, not
  // an empty one.
  EXPECT_EQ(ThreeWayItems::ContentOf(ChartItemDiff::Of(ChartItemKind::Title), named("x", 0)), "\x02");
}

TEST(ThreeWayChartParts, PartsPairByOriginElement) {
  // Both charts hold series "a" and "b"; they differ in the values of "a", A1:A2 against A1:A9.
  const SheetChart chartA = Chart(0, 0, "T", {Series("a", "A1:A2"), Series("b", "B1:B2")});
  const SheetChart chartB = Chart(0, 0, "T", {Series("a", "A1:A9"), Series("b", "B1:B2")});
  const auto side = [](const SheetChart& chart, std::vector<ChartItemDiff> items) {
    return ThreeWayChartSide::With(ItemState::Changed, chart, ChartItems(std::move(items)));
  };
  using K = ChartItemKind;
  // An origin series deleted on A and changed on B: one part, Conflict.
  ThreeWayChartChange change{
      C::Conflict, chartA, side(chartA, {ChartItemDiff::Series(K::SeriesOnlyA, 0, std::nullopt)}),
      side(chartB, {ChartItemDiff::Series(K::SeriesChanged, 0, 0, ChartSeriesFields::Values)}), false};
  // The first index of an item points into the origin. SeriesOnlyA with 0 and no second index is
  // origin series 0 gone from A, and SeriesChanged 0, 0 is that same series altered on B, so the
  // two join in one part.
  auto parts = ThreeWayChartParts::Of(change);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].Class, C::Conflict);
  EXPECT_EQ(ThreeWayChartParts::Key(*parts[0].A), "S|0");

  // The same data label added on both sides to the same series: one Same part;
  // with different texts, an A part and a B part.
  auto labelled = [](const char* text) {
    auto s = Series("a", "A1:A2");
    s.Labels = {{0, std::string(text)}};
    return Chart(0, 0, "T", {s});
  };
  // The item holds indexes and no text: series 0 on both ends, no origin label, label 0 on the
  // side's own chart.
  const auto added = ChartItemDiff::Label(K::DataLabelOnlyB, 0, 0, std::nullopt, 0);
  // Both sides pass the same item, so whether they agree must be found by reading the label text
  // from each side's chart. The part comes out Same although the change itself was written as
  // Conflict: part classes are worked out afresh.
  change = {C::Conflict, chartA, side(labelled("x"), {added}), side(labelled("x"), {added}), false};
  parts = ThreeWayChartParts::Of(change);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].Class, C::Same);
  change = {C::Conflict, chartA, side(labelled("x"), {added}), side(labelled("y"), {added}), false};
  parts = ThreeWayChartParts::Of(change);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].Class, C::A);
  EXPECT_EQ(parts[1].Class, C::B);

  // An item changed only on B: one B part; its counterpart on A through the kept correspondence.
  const auto correspondence = std::make_shared<const ChartCorrespondence>(
      ChartCorrespondence::SeriesPairs({ChartSeriesPair{0, 1, {}}}), ChartCorrespondence::ShapePairs());
  // An unchanged side has no items of its own. It keeps its chart and the correspondence instead,
  // where the pair {0, 1} says that origin series 0 is A's series 1.
  const auto keptA = ThreeWayChartSide::With(ItemState::Unchanged, std::nullopt, {}, chartA, correspondence);
  change = {C::B, chartA, keptA,
            side(chartB, {ChartItemDiff::Series(K::SeriesChanged, 0, 0, ChartSeriesFields::Values)}), false};
  parts = ThreeWayChartParts::Of(change);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].Class, C::B);
  const auto there = ThreeWayChartParts::Unchanged(parts[0], keptA);
  ASSERT_TRUE(there.has_value());
  // B's item names origin series 0; the pair turns that into series 1 on A. The origin index is
  // left empty in the result.
  EXPECT_EQ(there->Item, ChartItemDiff::Series(K::SeriesChanged, std::nullopt, 1));
  // A side that deleted the chart has no counterpart at all, so the whole result is empty, unlike
  // the missing shape below.
  EXPECT_FALSE(ThreeWayChartParts::Unchanged(parts[0], ThreeWayChartSide::With(ItemState::Deleted)).has_value());
  const ThreeWayChartPart shape{ChartItemDiff::Shape(K::ShapeChanged, 3, 3), std::nullopt, C::A};
  // The kept correspondence has no shape pairs, so shape 3 can't be found. The chart still exists
  // on A, so a part comes back, but without an item; callers have to test both levels.
  const auto noShape = ThreeWayChartParts::Unchanged(shape, keptA);
  ASSERT_TRUE(noShape.has_value());
  EXPECT_FALSE(noShape->Item.has_value());
}
