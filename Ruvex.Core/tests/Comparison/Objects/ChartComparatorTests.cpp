/*
 * Exercises chart comparison at three levels: lists of charts, one sheet pair, and a whole book.
 * The helpers build line pairings by hand, so each test decides how A's rows map to B's and which
 * references count as moved. Charts without a reportable difference end up in a separate list of
 * same charts, while the others become diffs with items and an index correspondence. The book test
 * also installs a process-wide failure handler, which has to be removed again before its captured
 * locals go away.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Common::CaughtFailures;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Model::SheetChart;

namespace {

// Lines found only on B come first with -1 as their A index, and A's lines follow shifted down.
// Rows(2, 1) gives {-1, 0}, {0, 1}, {1, 2}.
std::vector<Correspondence> Rows(int n, int insertedAbove = 0) {
  std::vector<Correspondence> p;
  for (int i = 0; i < insertedAbove; ++i) p.push_back({-1, i});
  for (int i = 0; i < n; ++i) p.push_back({i, i + insertedAbove});
  return p;
}

// Builds just enough of a sheet comparison for the chart step: both sheets, the row pairing, and
// ten columns matched one to one.
SheetComparison::Ptr Compared(std::shared_ptr<const Sheet> a, std::shared_ptr<const Sheet> b, int rows,
                              int insertedAbove = 0) {
  auto c = std::make_shared<SheetComparison>();
  c->Sheets = {std::move(a), std::move(b)};
  c->RowPairs = SharedRuns<Correspondence>(Rows(rows, insertedAbove));
  c->ColumnPairs = SharedRuns<Correspondence>(Rows(10));
  return c;
}

std::shared_ptr<Sheet> WithCharts(const std::string& name, std::vector<SheetChart> charts) {
  auto s = Grid(name, {{"x"}});
  SetCharts(*s, std::move(charts));
  return s;
}

// Calls the list-level matcher with an empty reference mapper, so series references are not
// translated from A to B here even when insertedAbove shifts the rows.
std::vector<ChartDiff> MatchCharts(std::vector<SheetChart> a, std::vector<SheetChart> b, std::vector<SameChart>& same,
                                   int insertedAbove = 0) {
  const auto la = std::make_shared<const std::vector<SheetChart>>(std::move(a));
  const auto lb = std::make_shared<const std::vector<SheetChart>>(std::move(b));
  const auto rows = Rows(100, insertedAbove);
  const auto cols = Rows(10);
  return ChartComparator::Match(la, lb, rows, cols, ChartReferenceMapper::Empty(), same);
}

std::vector<ChartItemKind> KindsOf(const ChartDiff& d) {
  std::vector<ChartItemKind> k;
  for (const auto& i : d.Items) k.push_back(i.Kind);
  return k;
}

}  // namespace

TEST(ChartComparator, NothingToDoWithoutCharts) {
  const auto c = Compared(Grid("S", {{"a"}}), Grid("S", {{"a"}}), 1);
  // Compares pointers: with no charts on either side the same comparison object comes back, not an
  // equal copy.
  EXPECT_EQ(ChartComparator::WithCharts(c), c);
  // Unreadable on one side: nothing reported, nothing marked.
  auto b = Grid("S", {{"a"}});
  b->SetChartsUnreadable(true);
  const auto unreadable = Compared(WithCharts("S", {Chart(0, 0, "T", {})}), b, 1);
  const auto result = ChartComparator::WithCharts(unreadable);
  // A's chart must not appear as OnlyA, because B's charts are unknown rather than absent.
  EXPECT_TRUE(result->ChartDiffs.empty());
  EXPECT_TRUE(result->SameCharts.empty());
  EXPECT_FALSE(result->ChartsUncompared);
}

TEST(ChartComparator, SourceRangeThatMovedWithInsertedRowsIsTheSame) {
  const auto a =
      WithCharts("Data", {Chart(2, 4, "Sales", {Series("=Data!$A$1", "=Data!$B$2:$B$13", "=Data!$A$2:$A$13")})});
  const auto b =
      WithCharts("Data", {Chart(5, 4, "Sales", {Series("=Data!$A$4", "=Data!$B$5:$B$16", "=Data!$A$5:$A$16")})});
  // Three rows inserted above everything move the anchor from row 2 to 5 and $B$2:$B$13 to
  // $B$5:$B$16. The 50 paired rows cover the whole source range, so each reference maps exactly.
  const auto result = ChartComparator::WithCharts(Compared(a, b, 50, 3));
  EXPECT_TRUE(result->ChartDiffs.empty());
  ASSERT_EQ(result->SameCharts.size(), 1u);
}

TEST(ChartComparator, PairingPasses) {
  std::vector<SameChart> same;
  // Identical charts fifty rows apart pair in the first pass.
  auto diffs = MatchCharts({Chart(0, 0, "T", {Series("a", "v")})}, {Chart(50, 0, "T", {Series("a", "v")})}, same);
  EXPECT_TRUE(diffs.empty());
  EXPECT_EQ(same.size(), 1u);
  // A title edit pairs in the second pass: one Title item.
  diffs = MatchCharts({Chart(1, 1, "Old", {Series("a", "v"), Series("b", "w")})},
                      {Chart(1, 1, "New", {Series("a", "v"), Series("b", "w")})}, same);
  ASSERT_EQ(diffs.size(), 1u);
  EXPECT_EQ(KindsOf(diffs[0]), std::vector<ChartItemKind>{ChartItemKind::Title});
  // Nothing in common: same cell pairs (cost 10), three cells apart does not (13).
  diffs = MatchCharts({Chart(1, 1, "A", {})}, {Chart(1, 1, "B", {})}, same);
  ASSERT_EQ(diffs.size(), 1u);
  EXPECT_EQ(diffs[0].Kind, ChartDiffKind::Changed);
  // Two rows and one column apart make a distance of 3, added to the 10 for having nothing in
  // common.
  diffs = MatchCharts({Chart(1, 1, "A", {})}, {Chart(3, 2, "B", {})}, same);
  ASSERT_EQ(diffs.size(), 2u);
  EXPECT_EQ(diffs[0].Kind, ChartDiffKind::OnlyA);
  EXPECT_EQ(diffs[1].Kind, ChartDiffKind::OnlyB);
  // A one-sided chart has nothing to compare with, so it carries no items and the empty
  // correspondence.
  EXPECT_TRUE(diffs[1].Items.empty());
  EXPECT_EQ(diffs[1].Correspondence, ChartCorrespondence::Empty());
  // A chart only on B comes after every difference that has an A side.
  diffs =
      MatchCharts({Chart(9, 9, "X", {}), Chart(5, 5, "Q", {})}, {Chart(0, 0, "Y", {}), Chart(5, 5, "Q2", {})}, same);
  ASSERT_EQ(diffs.size(), 3u);
  // The pair at (5, 5) precedes the A-only chart at (9, 9) by anchor. The chart at (0, 0) exists
  // only on B and comes last although its anchor is the smallest; it is 18 cells from "X", too far
  // to pair.
  EXPECT_EQ(diffs[0].Kind, ChartDiffKind::Changed);
  EXPECT_EQ(diffs[1].Kind, ChartDiffKind::OnlyA);
  EXPECT_EQ(diffs[2].Kind, ChartDiffKind::OnlyB);
}

TEST(ChartComparator, SeriesPairing) {
  std::vector<SameChart> same;
  // Swapped order, same names: no item, and the correspondence maps the swap.
  auto diffs = MatchCharts({Chart(0, 0, "T", {Series("a", "v1"), Series("b", "v2")})},
                           {Chart(0, 0, "T", {Series("b", "v2"), Series("a", "v1")})}, same);
  EXPECT_TRUE(diffs.empty());
  ASSERT_EQ(same.size(), 1u);
  // Maps an A index to a B index: "a" is first on A and second on B.
  EXPECT_EQ(same[0].Correspondence->SeriesB(0), 1);
  EXPECT_EQ(same[0].Correspondence->SeriesB(1), 0);
  // A new name over the same values: paired by values, Fields = Name.
  diffs = MatchCharts({Chart(0, 0, "T", {Series("old", "v1"), Series("b", "v2")})},
                      {Chart(0, 0, "T", {Series("new", "v1"), Series("b", "v2")})}, same);
  ASSERT_EQ(diffs.size(), 1u);
  // Exactly one item shows that the renamed series was not reported as one removed and one added.
  ASSERT_EQ(diffs[0].Items.size(), 1u);
  EXPECT_EQ(diffs[0].Items->front().Kind, ChartItemKind::SeriesChanged);
  EXPECT_EQ(diffs[0].Items->front().Fields, ChartSeriesFields::Name);
  // Only categories changed: signatures differ, elements equal, still paired.
  diffs = MatchCharts({Chart(0, 0, "T", {Series("a", "v", "c1")})}, {Chart(2, 0, "T", {Series("a", "v", "c2")})}, same);
  ASSERT_EQ(diffs.size(), 1u);
  // Exact equality also shows that the chart's own move from row 0 to row 2 sets no further field.
  EXPECT_EQ(diffs[0].Items->front().Fields, ChartSeriesFields::Categories);
  // One-sided series, B's after A's.
  diffs = MatchCharts({Chart(0, 0, "T", {Series("a", "v"), Series("gone", "g")})},
                      {Chart(0, 0, "T", {Series("a", "v"), Series("new", "n")})}, same);
  ASSERT_EQ(diffs.size(), 1u);
  // "gone" and "new" share neither name nor values, yet the two leftover series come out as a
  // single SeriesChanged item, not as two one-sided ones.
  EXPECT_EQ(KindsOf(diffs[0]), (std::vector<ChartItemKind>{ChartItemKind::SeriesChanged}));
}

TEST(ChartComparator, DataLabels) {
  std::vector<SameChart> same;
  auto labelled = [](std::vector<Ruvex::Core::Model::ChartDataLabel> labels) {
    // Name and values stay fixed, so whatever a comparison reports comes from the labels. Each
    // label is a point index followed by its text.
    auto s = Series("a", "v");
    s.Labels = std::move(labels);
    return Chart(0, 0, "T", {s});
  };
  // Moved from point 2 to point 3 with the same text: silent.
  auto diffs = MatchCharts({labelled({{2, "peak"}})}, {labelled({{3, "peak"}})}, same);
  EXPECT_TRUE(diffs.empty());
  // The arguments are a series index and a position in its label list, not a point: label 0 sits
  // on point 2 in A and on point 3 in B.
  EXPECT_EQ(same[0].Correspondence->LabelB(0, 0), 0);
  // Text at point 2 changed; a label only on A.
  diffs = MatchCharts({labelled({{2, "peak"}, {5, "low"}})}, {labelled({{2, "top"}})}, same);
  ASSERT_EQ(diffs.size(), 1u);
  // Ordered by series, then by A label.
  EXPECT_EQ(KindsOf(diffs[0]),
            (std::vector<ChartItemKind>{ChartItemKind::DataLabelChanged, ChartItemKind::DataLabelOnlyA}));
  EXPECT_EQ((*diffs[0].Items)[0].LabelA, 0);
  EXPECT_EQ((*diffs[0].Items)[0].LabelB, 0);
  // "low" belongs to point 5 but is the second entry in A's label list, hence index 1.
  EXPECT_EQ((*diffs[0].Items)[1].LabelA, 1);
}

TEST(ChartComparator, IdenticalShapesInAChartAreNamedByTheirPlaces) {
  using Ruvex::Core::Model::SheetObject;
  using Ruvex::Core::Model::SheetObjectKind;
  const SheetObject note(SheetObjectKind::Shape, 0, 0, "Note", "rect", 100, 50, std::nullopt, std::nullopt);
  // Three identical notes on A, one on B: A's first pairs, the other two are A's alone.
  std::vector<SameChart> same;
  const auto diffs = MatchCharts({Chart(0, 0, "T", {Series("a", "v")}, {}, {note, note, note})},
                                 {Chart(0, 0, "T", {Series("a", "v")}, {}, {note})}, same);
  ASSERT_EQ(diffs.size(), 1u);
  std::vector<std::pair<ChartItemKind, std::optional<int>>> shapes;
  // The three notes are equal by value, so only the index into A's shape list tells which of them
  // an item means.
  for (const auto& item : *diffs[0].Items) shapes.emplace_back(item.Kind, item.ShapeA);
  EXPECT_EQ(shapes, (std::vector<std::pair<ChartItemKind, std::optional<int>>>{{ChartItemKind::ShapeOnlyA, 1},
                                                                               {ChartItemKind::ShapeOnlyA, 2}}));
  EXPECT_EQ(diffs[0].Correspondence->ShapeB(0), 0);
  // An A shape without a partner yields an empty optional, not an index such as -1.
  EXPECT_FALSE(diffs[0].Correspondence->ShapeB(2));
}

TEST(ChartComparator, AFailureMarksOnlyThatSheetsChartsUncompared) {
  const auto chartSheet = [](const std::string& name, const std::string& title) {
    return WithCharts(name, {Chart(0, 0, title, {Series("a", "v")})});
  };
  auto book = std::make_shared<BookComparison>();
  const auto good = Compared(chartSheet("Good", "G"), chartSheet("Good", "G2"), 5);
  // Both sides have equal charts, so any difference later reported for this pair can only come
  // from the injected failure.
  const auto bad = Compared(chartSheet("Bad", "B"), chartSheet("Bad", "B"), 5);
  const auto plain = Compared(Grid("Plain", {{"p"}}), Grid("Plain", {{"q"}}), 1);
  book->SheetPairs = SharedList<SheetPairComparison>(
      std::vector<SheetPairComparison>{{"Good", "Good", good}, {"Bad", "Bad", bad}, {"Plain", "Plain", plain}});

  std::vector<std::string> tags;
  // The handler writes to the local tags vector by reference, so it must be reset before the test
  // returns.
  CaughtFailures::SetHandler([&](std::exception_ptr, std::string_view tag) { tags.emplace_back(tag); });
  BookComparison::Ptr result;
  {
    // The probe lives only in this block, so the injected failure cannot reach chart comparisons
    // made after it.
    ChartComparator::ScopedFaultProbe probe([](const SheetComparison& c) {
      if (c.Sheets.A->Name() == "Bad") throw std::runtime_error("injected");
    });
    result = ChartComparator::WithCharts(BookComparison::Ptr(book));
  }
  CaughtFailures::SetHandler({});
  // A single tag means the exception was reported once and did not escape from the book
  // comparison.
  EXPECT_EQ(tags, std::vector<std::string>{"Core.CompareCharts"});
  const auto& pairs = *result->SheetPairs;
  EXPECT_FALSE(pairs[0].Comparison->ChartsUncompared);
  // The titles "G" and "G2" still give their diff, so a failure in one sheet pair leaves its
  // neighbours compared.
  EXPECT_EQ(pairs[0].Comparison->ChartDiffs.size(), 1u);
  EXPECT_TRUE(pairs[1].Comparison->ChartsUncompared);
  EXPECT_TRUE(pairs[1].Comparison->ChartDiffs.empty());
  // Pointer equality again: a pair without charts is passed through untouched.
  EXPECT_EQ(pairs[2].Comparison, plain);
  // The uncompared mark alone counts as a possible difference but not as a certain one, since no
  // chart diff was established.
  EXPECT_TRUE(pairs[1].Comparison->HasDiff());
  EXPECT_FALSE(pairs[1].Comparison->HasCertainDiff());
  ASSERT_EQ(pairs[1].Comparison->UnreadNotes().size(), 1u);
  EXPECT_EQ(pairs[1].Comparison->UnreadNotes()[0].Part, UnreadPart::ChartComparison);
}

TEST(ChartComparator, SameContentsCanonicalisesReferences) {
  // Quotes that are not needed and lower-case cell letters vanish in the canonical form, and the
  // anchors (0, 0) and (9, 9) play no part.
  EXPECT_TRUE(ChartComparator::SameContents(Chart(0, 0, "T", {Series("x", "='Sheet1'!b2:b4")}),
                                            Chart(9, 9, "T", {Series("x", "=Sheet1!B2:B4")})));
  EXPECT_FALSE(ChartComparator::SameContents(Chart(0, 0, "T", {}), Chart(0, 0, "U", {})));
  // Two empty lists count as fully alike, which also avoids dividing zero by zero.
  EXPECT_DOUBLE_EQ(ChartComparator::Similarity({}, {}), 1.0);
  // One match out of three: the repeated "a" on the left adds no second match.
  EXPECT_DOUBLE_EQ(ChartComparator::Similarity({"a", "a", "b"}, {"a", "c"}), 1.0 / 3.0);
}
