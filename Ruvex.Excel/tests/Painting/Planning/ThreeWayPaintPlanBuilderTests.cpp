// Three-way plans from real three-way comparisons of small sheets: which book
// shows a mark, in which tone, with or without red text.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"
#include "Ruvex.Excel/Painting/Planning/PaintPlanBuilder.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintColors.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintPlanBuilder.h"

namespace Ruvex::Excel {
namespace {

using namespace Core::Comparison;
using namespace Core::Comparison::ThreeWay;
using Core::Model::Cell;
using Core::Model::ChartSeries;
using Core::Model::Sheet;
using Core::Model::SheetChart;
using Core::Model::SheetObject;
using Core::Model::SheetObjectKind;
using C = ThreeWayClass;
using Colors = ThreeWayPaintColors;
using Grid = std::vector<std::vector<std::string>>;

// Bundles the two kinds of drawn items into one argument, so a test can give charts alone as {{},
// {chart}} or shapes alone as {{box}, {}}.
struct Drawn {
  std::vector<SheetObject> Objects;
  std::vector<SheetChart> Charts;
};

// Comments are keyed by the text of a cell and not by its address. In a grid from Rows, the key
// "v2" puts the note on B2, and the note follows the text when a test moves or inserts rows.
SheetPtr SheetOf(const std::string& name, const Grid& rows, std::map<std::string, std::string> comments = {},
                 Drawn drawn = {}) {
  std::vector<Cell> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const std::string& text = rows[r][c];
      // An empty text makes no cell but still takes up its column, so later cells in the row keep
      // their addresses.
      if (text.empty()) continue;
      const auto note = comments.find(text);
      cells.emplace_back(r, c, text, note == comments.end() ? std::nullopt : std::optional(note->second));
    }
  }
  auto sheet = std::make_shared<Sheet>(name, std::move(cells),
                                       std::make_shared<const std::vector<SheetObject>>(std::move(drawn.Objects)));
  sheet->SetCharts(std::make_shared<const std::vector<SheetChart>>(std::move(drawn.Charts)));
  return sheet;
}

// The first two columns are unique to each row, which lets the comparator recognise a row after
// others are inserted, deleted or moved. Numbering starts at 1 while grid rows start at 0, so k2
// is rows[1] and sits in A2.
Grid Rows(int count) {
  Grid rows;
  for (int r = 1; r <= count; ++r) rows.push_back({"k" + std::to_string(r), "v" + std::to_string(r), "w"});
  return rows;
}

// Runs the real three-way comparison before building, so the tests that use it depend on the
// comparator's matching as well as on the plan builder.
ThreeWayPaintPlanBuilder::Plans PlanBooks(std::vector<SheetPtr> o, std::vector<SheetPtr> a, std::vector<SheetPtr> b) {
  ThreeWayBooks books;
  books.O = o;
  books.A = a;
  books.B = b;
  return ThreeWayPaintPlanBuilder::Build(ThreeWayBookComparator::Compare(books, ComparisonOptions{}));
}

ThreeWayPaintPlanBuilder::Plans PlanSheets(const SheetPtr& o, const SheetPtr& a, const SheetPtr& b) {
  return PlanBooks({o}, {a}, {b});
}

// "fill" or "fill|R" of a cell, "" when unpainted or without a plan.
std::string CellOf(const SheetPlans& plans, const std::string& address, const std::string& sheet = "S") {
  const auto plan = plans->find(sheet);
  if (plan == plans->end()) return "";
  const auto paint = plan->second->CellPaints->find(address);
  return paint == plan->second->CellPaints->end() ? "" : paint->second.ToFillText();
}

// Writes a fill as ToFillText does for a paint with red text, so expected values can be compared
// with what CellOf returns.
std::string R(const std::string& fill) { return fill + "|R"; }

TEST(ThreeWayPaintPlanBuilderTests, CellsTakeTheToneOfWhoChangedThemOnTheBooksThatShowIt) {
  // Both copies start out equal to the origin, and each edit below makes one case: B2 changed by
  // A, C2 by B, B3 by both in the same way, and B4 by both in different ways.
  Grid a = Rows(5), b = Rows(5);
  a[1][1] = "by A";
  b[1][2] = "by B";
  a[2][1] = b[2][1] = "both alike";
  a[3][1] = "A's way";
  b[3][1] = "B's way";
  const auto plans = PlanSheets(SheetOf("S", Rows(5)), SheetOf("S", a), SheetOf("S", b));

  struct Case {
    const char* Address;
    std::string O, A, B;
  };
  // A change by one side leaves the other side's book blank. When both changed the cell, the
  // origin takes the shared tone and each copy its own; red text is added only for the conflict in
  // B4. A1 is untouched and shows that nothing spills over.
  const Case cases[] = {
      {"B2", Colors::CellA, Colors::CellA, ""},
      {"C2", Colors::CellB, "", Colors::CellB},
      {"B3", Colors::CellBoth, Colors::CellA, Colors::CellB},
      {"B4", R(Colors::CellBoth), R(Colors::CellA), R(Colors::CellB)},
      {"A1", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Address);
    EXPECT_EQ(CellOf(plans.O, c.Address), c.O);
    EXPECT_EQ(CellOf(plans.A, c.Address), c.A);
    EXPECT_EQ(CellOf(plans.B, c.Address), c.B);
  }
  // The conflict in B4 gives the tabs the strong tones. Tests below with one-sided changes expect
  // the paler cell tones instead.
  for (const auto& [book, tab] : {std::pair{plans.O, Colors::StrongBoth}, std::pair{plans.A, Colors::StrongA},
                                  std::pair{plans.B, Colors::StrongB}}) {
    const SheetPaintPlan& plan = *book->at("S");
    EXPECT_TRUE(plan.IsThreeWay);
    EXPECT_TRUE(plan.HasDiff);
    EXPECT_FALSE(plan.IsRedundantSheet);
    EXPECT_EQ(plan.TabColor, tab);
    // Equal sizes here, together with the containment check in the loop below, prove that the
    // marked addresses and the painted ones are the same set.
    EXPECT_EQ(std::set<std::string>(plan.DiffCellAddresses.begin(), plan.DiffCellAddresses.end()).size(),
              plan.CellPaints->size());
    for (const auto& [address, paint] : *plan.CellPaints) EXPECT_TRUE(plan.DiffCellAddresses->contains(address));
    ASSERT_TRUE(plan.Legend);
    EXPECT_TRUE(plan.MovedRows->empty());
  }
  // The origin is identified in the legend by Book, as it is neither side A nor side B.
  EXPECT_EQ(plans.O->at("S")->Legend->Book, ThreeWayBook::O);
  EXPECT_EQ(plans.B->at("S")->Legend->Side, Core::Common::Side::B);
}

TEST(ThreeWayPaintPlanBuilderTests, ACommentChangeFillsTheCommentAndNotTheCell) {
  // "v2" is the text of B2, so the note under test sits on B2 in each of the three books.
  const auto o = SheetOf("S", Rows(3), {{"v2", "old note"}});
  const auto a = SheetOf("S", Rows(3), {{"v2", "new note"}});
  const auto plans = PlanSheets(o, a, SheetOf("S", Rows(3), {{"v2", "old note"}}));
  for (const auto& [book, fill] : {std::pair{plans.O, Colors::CellA}, std::pair{plans.A, Colors::CellA}}) {
    const SheetPaintPlan& plan = *book->at("S");
    EXPECT_TRUE(plan.CellPaints->empty());
    EXPECT_EQ(plan.CommentFills->size(), 1u);
    EXPECT_EQ(plan.CommentFills->at("B2"), fill);
  }
  // B kept the origin's note, so its sheet gets neither a comment fill nor a tab colour.
  EXPECT_TRUE(plans.B->at("S")->CommentFills->empty());
  EXPECT_FALSE(plans.B->at("S")->TabColor);
}

TEST(ThreeWayPaintPlanBuilderTests, ACellOfUnknownValueTakesTheClassOfItsChange) {
  // A's B2 is a formula without a saved value; B only changed B2's comment.
  const auto plain = SheetOf("S", Rows(3));
  // Built from the cells and objects of a plain sheet, so that B2's unknown value is the one thing
  // that sets A apart from the origin.
  auto a = std::make_shared<Sheet>("S", plain->Cells(), plain->Objects());
  // Row and column count from 0, so {1, 1} is B2.
  a->SetUncachedFormulaCells({{1, 1}});
  const auto plans = PlanSheets(SheetOf("S", Rows(3)), a, SheetOf("S", Rows(3), {{"v2", "note"}}));
  const SheetPaintPlan& o = *plans.O->at("S");
  const SheetPaintPlan& pa = *plans.A->at("S");
  const SheetPaintPlan& pb = *plans.B->at("S");
  EXPECT_EQ(o.CellPaints->at("B2"), (ClassPaint{Colors::CellA, false}));  // AUnknown, not B's comment class
  EXPECT_EQ(pa.CellPaints->at("B2"), (ClassPaint{Colors::CellA, false}));
  // The unknown value is A's, so B's own cell stays unpainted although the origin and A show the
  // mark.
  EXPECT_TRUE(pb.CellPaints->empty());
  EXPECT_EQ(pb.CommentFills->at("B2"), Colors::CellB);  // the comment mark's own class
  EXPECT_TRUE(pa.UnknownCellAddresses->contains("B2"));
  EXPECT_TRUE(pa.Legend->UnknownCells);
  // The origin is filled because of A's unknown cell, but its own value is known, so its legend
  // must not list unknown cells.
  EXPECT_FALSE(o.Legend->UnknownCells);
  EXPECT_EQ(pa.TabColor, Colors::CellA);
}

TEST(ThreeWayPaintPlanBuilderTests, AddedDeletedAndMovedRowsAreBandedWhereTheyAre) {
  // A inserts a commented row after k2 and moves k6 to the top; both delete k4.
  Grid a = Rows(6), b = Rows(6);
  // Index 3 is k4. It has to go before the insertion below, which shifts the rows behind it.
  a.erase(a.begin() + 3);
  b.erase(b.begin() + 3);
  // The grid is now k1, k2, new, k3, k5, k6.
  a.insert(a.begin() + 2, {"new", "in A", "x"});
  // Brings the last row to the front and shifts the others down by one, so k6 becomes row 0 and
  // the new row ends at index 3.
  std::rotate(a.begin(), a.end() - 1, a.end());
  const auto plans = PlanSheets(SheetOf("S", Rows(6), {{"v1", "kept note"}}),
                                SheetOf("S", a, {{"in A", "on the new row"}, {"v1", "kept note"}}), SheetOf("S", b));
  const SheetPaintPlan& o = *plans.O->at("S");
  const SheetPaintPlan& pa = *plans.A->at("S");
  const SheetPaintPlan& pb = *plans.B->at("S");
  // A: k6 row 0, k1, k2, new row 3, k3, k5.
  EXPECT_EQ(pa.RowPaints->at(3), (ClassPaint{Colors::BandA, false}));
  EXPECT_EQ(pa.CommentFills->at("B4"), Colors::BandA);  // the added row's band tone
  EXPECT_FALSE(pa.CommentFills->contains("B2"));        // an unchanged comment elsewhere
  // The moved row is banded at its new place on A, while the origin bands the same row at its old
  // place, index 5.
  EXPECT_EQ(pa.RowPaints->at(0), (ClassPaint{Colors::BandA, false}));
  EXPECT_EQ(o.RowPaints->at(5), (ClassPaint{Colors::BandA, false}));     // moved: O and A
  EXPECT_EQ(o.RowPaints->at(3), (ClassPaint{Colors::BandBoth, false}));  // deleted in both: O only
  // Row 2 of the origin is k3. The row that A inserted before it has no place on the origin, and
  // being pushed down does not count as a change to k3.
  EXPECT_FALSE(o.RowPaints->contains(2));
  // B only deleted a row, and a deleted row is not there to be painted on the book that lost it.
  EXPECT_TRUE(pb.RowPaints->empty());
  EXPECT_EQ(pa.RowPaints->size(), 2u);
  // In a three-way plan a move is drawn as a band, so the banded rows are exactly the redundant
  // rows and MovedRows stays empty. Comments on such rows go through CommentFills and not through
  // RedundantCommentAddresses.
  for (const SheetPaintPlan* plan : {&o, &pa, &pb}) {
    EXPECT_EQ(plan->RedundantRows->size(), plan->RowPaints->size());
    for (const auto& [row, paint] : *plan->RowPaints) EXPECT_TRUE(plan->RedundantRows->contains(row));
    EXPECT_TRUE(plan->MovedRows->empty());
    EXPECT_TRUE(plan->RedundantCommentAddresses->empty());
  }
}

TEST(ThreeWayPaintPlanBuilderTests, SheetsOnSomeBooksOnlyAreMarkedRedundantWhereTheyExist) {
  // "Gone" is on the origin alone, so both sides deleted it and its tab takes the shared tone.
  // "Added" is on A alone and takes A's tone.
  const auto plans = PlanBooks({SheetOf("S", Rows(2)), SheetOf("Gone", {{"g"}})},
                               {SheetOf("S", Rows(2)), SheetOf("Added", {{"new"}})}, {SheetOf("S", Rows(2))});
  EXPECT_FALSE(plans.O->contains("Added"));
  EXPECT_TRUE(plans.A->at("Added")->IsRedundantSheet);
  EXPECT_EQ(plans.A->at("Added")->TabColor, Colors::CellA);
  EXPECT_FALSE(plans.B->contains("Added"));
  EXPECT_TRUE(plans.O->at("Gone")->IsRedundantSheet);
  EXPECT_EQ(plans.O->at("Gone")->TabColor, Colors::CellBoth);
  EXPECT_FALSE(plans.A->contains("Gone"));
  EXPECT_FALSE(plans.B->contains("Gone"));
  // The unchanged sheet still has a plan in each book, but one that says there is nothing to show.
  for (const auto& book : {plans.O, plans.A, plans.B}) {
    const SheetPaintPlan& same = *book->at("S");
    EXPECT_FALSE(same.HasDiff);
    EXPECT_FALSE(same.IsRedundantSheet);
    EXPECT_FALSE(same.TabColor);
    EXPECT_TRUE(same.IsThreeWay);
  }
}

TEST(ThreeWayPaintPlanBuilderTests, ARenamedSheetHasADiffAndTheTabOfItsRenaming) {
  // The contents are identical and just the name differs on B, so whatever the plans report can
  // come only from the renaming.
  const auto plans =
      PlanBooks({SheetOf("Summary", Rows(4))}, {SheetOf("Summary", Rows(4))}, {SheetOf("Summary 2024", Rows(4))});
  ASSERT_TRUE(plans.B->contains("Summary 2024"));
  // The renaming is B's, so the origin and B show B's tone on the tab. A kept the name and gets no
  // tab colour, yet its plan still reports a difference. Each plan is filed under the name its own
  // book uses.
  for (const auto& [plan, tab] : {std::pair{plans.O->at("Summary"), std::optional<std::string>(Colors::CellB)},
                                  std::pair{plans.A->at("Summary"), std::optional<std::string>()},
                                  std::pair{plans.B->at("Summary 2024"), std::optional<std::string>(Colors::CellB)}}) {
    EXPECT_TRUE(plan->HasDiff);
    EXPECT_FALSE(plan->IsRedundantSheet);
    EXPECT_EQ(plan->TabColor, tab);
    EXPECT_TRUE(plan->CellPaints->empty());
  }
}

ChartSeries SeriesOf(const std::string& name, const std::string& values) {
  ChartSeries s;
  s.Name = name;
  s.Values = values;
  return s;
}

// Row and column are fixed, so charts made here differ by title and series alone, and two with the
// same arguments are identical twins.
SheetChart ChartOf(const std::string& title, std::vector<ChartSeries> series) {
  return SheetChart(10, 1, std::nullopt, title, {}, std::move(series));
}

TEST(ThreeWayPaintPlanBuilderTests, ChartSeriesAreMarkedOnTheBooksThatHaveThem) {
  // Compared with the origin, A stretches the values of s1 and drops s2, while B changes nothing.
  const auto o = SheetOf("S", Rows(3), {}, {{}, {ChartOf("T", {SeriesOf("s1", "A1:A3"), SeriesOf("s2", "B1:B3")})}});
  const auto a = SheetOf("S", Rows(3), {}, {{}, {ChartOf("T", {SeriesOf("s1", "A1:A9")})}});
  const auto b = SheetOf("S", Rows(3), {}, {{}, {ChartOf("T", {SeriesOf("s1", "A1:A3"), SeriesOf("s2", "B1:B3")})}});
  const auto plans = PlanSheets(o, a, b);
  const ChartPaint& onO = plans.O->at("S")->ChartPaints->at(0);
  const ChartPaint& onA = plans.A->at("S")->ChartPaints->at(0);
  EXPECT_TRUE(plans.B->at("S")->ChartPaints->empty());
  // The removed series exists only on the origin, as a changed series.
  EXPECT_EQ(onO.Series->at(1), ChartItemKind::SeriesChanged);
  // Series 1 is gone from A, so the origin is the only place where its removal can be shown, in
  // A's series tone.
  EXPECT_EQ((*onO.SeriesArgb)->at(1), Colors::SeriesA);
  EXPECT_EQ(onO.Series->at(0), ChartItemKind::SeriesChanged);
  // A has one series left, so its paint must not refer to index 1.
  EXPECT_EQ(onA.Series->size(), 1u);
  EXPECT_EQ((*onA.SeriesArgb)->at(0), Colors::SeriesA);
  EXPECT_EQ(onO.AreaArgb, Colors::CellA);
  EXPECT_FALSE(onO.TitleChanged);
  EXPECT_FALSE(onA.RedTitleText);
  EXPECT_EQ(onA.Kind, ChartDiffKind::Changed);
  // Shapes and Labels are optional and stay unset when the chart has no marks of that kind.
  EXPECT_FALSE(onO.Shapes);
  EXPECT_FALSE(onO.Labels);
}

TEST(ThreeWayPaintPlanBuilderTests, AConflictingChartHasRedTitlesOnTheDerivedBooksOnly) {
  // The three charts share one series and differ in the title, so the conflict lies in the title
  // alone and Series must stay empty.
  const auto with = [](const std::string& title) {
    return SheetOf("S", Rows(3), {}, {{}, {ChartOf(title, {SeriesOf("s", "A1:A3")})}});
  };
  const auto plans = PlanSheets(with("T"), with("U"), with("V"));
  struct Case {
    SheetPlans Plans;
    std::string Title;
    bool Red;
  };
  // On the origin the shared tone already tells that both sides changed the title. Red is kept for
  // A and B, where the clashing titles themselves stand.
  for (const Case& c : {Case{plans.O, Colors::CellBoth, false}, Case{plans.A, Colors::CellA, true},
                        Case{plans.B, Colors::CellB, true}}) {
    const ChartPaint& paint = c.Plans->at("S")->ChartPaints->at(0);
    EXPECT_TRUE(paint.TitleChanged);
    EXPECT_EQ(paint.TitleArgb, c.Title);
    EXPECT_EQ(paint.RedTitleText, c.Red);
    EXPECT_EQ(paint.AreaArgb, c.Title);
    EXPECT_TRUE(paint.Series->empty());
  }
}

TEST(ThreeWayPaintPlanBuilderTests, ChangedShapesAreFilledByPosition) {
  const auto box = [](int row, const std::string& text) {
    return SheetObject(SheetObjectKind::Shape, row, 1, text, std::string("rect"), 100, 50, std::nullopt, std::nullopt);
  };
  const auto with = [&](const std::string& first) {
    // The changed shape is second in the list but sits in an earlier row than "keep". The expected
    // index 1 is therefore its place in the list; an index by row order would be 0.
    return SheetOf("S", Rows(3), {}, {{box(5, "keep"), box(1, first)}, {}});
  };
  const auto plans = PlanSheets(with("T"), with("T"), with("U"));
  EXPECT_TRUE(plans.A->at("S")->ObjectPaints->empty());
  for (const auto& book : {plans.O, plans.B}) {
    const SheetPaintPlan& plan = *book->at("S");
    EXPECT_EQ(plan.ObjectPaints->size(), 1u);
    EXPECT_EQ(plan.ObjectPaints->at(1), (ClassPaint{Colors::CellB, false}));
    EXPECT_EQ(plan.ObjectDiffIndexes->at(1), ObjectDiffKind::Changed);
  }
}

// Reduces a map of marks to its keys, so maps with different paint types can be compared by place
// alone.
template <class Map>
std::set<int> PlacesOf(const Map& map) {
  std::set<int> places;
  for (const auto& entry : map) places.insert(entry.first);
  return places;
}

// Identical shapes or charts of one sheet are told apart by their place: the
// three-way copies mark the very ones that the two halves mark.
struct Twins {
  const char* Name;
  std::vector<std::string> O, A, B;  // texts of the shapes or titles of the charts
  // When set, the texts for B are ignored and its sheet is built with objects marked unreadable.
  bool BUnreadable = false;
};

struct TwinMarks {
  std::set<int> O, A, B;  // the places marked on each copy
};

// Works out the expected marks from the two halves of the three-way comparison, O with A and O
// with B, each planned by the two-way builder. A copy has the marks of its own half; the origin
// has the union of both.
TwinMarks HalvesMarks(const ThreeWaySheetComparison& c, bool charts) {
  const auto [oaO, oaA] = PaintPlanBuilder::Build(c.OA);
  const auto [obO, obB] = PaintPlanBuilder::Build(c.OB);
  const auto of = [charts](const SheetPlanPtr& plan) {
    return charts ? PlacesOf(*plan->ChartPaints) : PlacesOf(*plan->ObjectDiffIndexes);
  };
  std::set<int> o = of(oaO);
  // With B's objects unreadable, its half cannot tell what B changed, so it adds nothing to the
  // origin and B itself expects no marks.
  if (!c.B->ObjectsUnreadable()) o.merge(of(obO));
  return {o, of(oaA), c.B->ObjectsUnreadable() ? std::set<int>() : of(obB)};
}

// Reads the same places from the three-way plans. Shapes are read from ObjectPaints here but from
// ObjectDiffIndexes in HalvesMarks. A book without a plan for "S" counts as having no marks.
TwinMarks ThreeWayMarks(const ThreeWayPaintPlanBuilder::Plans& plans, bool charts) {
  const auto of = [charts](const SheetPlans& p) {
    const auto plan = p->find("S");
    if (plan == p->end()) return std::set<int>();
    return charts ? PlacesOf(*plan->second->ChartPaints) : PlacesOf(*plan->second->ObjectPaints);
  };
  return {of(plans.O), of(plans.A), of(plans.B)};
}

TEST(ThreeWayPaintPlanBuilderTests, IdenticalShapesAreMarkedWhereTheHalvesMarkThem) {
  // Each box has the same position and size, so twins differ in nothing but their place in the
  // list once their texts are equal.
  const auto box = [](const std::string& text) {
    return SheetObject(SheetObjectKind::Shape, 5, 1, text, std::string("rect"), 100, 50, std::nullopt, std::nullopt);
  };
  // The difficulty is which twin gets the mark. In the first case both sides turn the second "t"
  // into "u", and a search by content alone could stop at the first "t" of the origin.
  const Twins cases[] = {
      {"the second twin changed alike on both sides", {"t", "t"}, {"t", "u"}, {"t", "u"}},
      {"both twins changed alike on A", {"t", "t"}, {"u", "u"}, {"t", "t"}},
      {"three twins, A changes the last, B the last two", {"t", "t", "t"}, {"t", "t", "x"}, {"t", "y", "x"}},
      {"the second twin changed on A, B's shapes unreadable", {"t", "t"}, {"t", "u"}, {}, true},
  };
  for (const Twins& t : cases) {
    SCOPED_TRACE(t.Name);
    const auto sheet = [&](const std::vector<std::string>& texts, bool unreadable) {
      std::vector<SheetObject> objects;
      for (const auto& text : texts) objects.push_back(box(text));
      const SheetPtr readable = SheetOf("S", Rows(3), {}, {objects, {}});
      if (!unreadable) return readable;
      // Takes the cells of the readable sheet but passes no object list, so the sheet has the same
      // cells and differs only in its objects.
      auto s = std::make_shared<Sheet>("S", readable->Cells(), nullptr);
      s->SetObjectsUnreadable(true);
      return SheetPtr(s);
    };
    const std::vector<SheetPtr> o{sheet(t.O, false)}, a{sheet(t.A, false)}, b{sheet(t.B, t.BUnreadable)};
    ThreeWayBooks books;
    books.O = o;
    books.A = a;
    books.B = b;
    const auto comparison = ThreeWayBookComparator::Compare(books, ComparisonOptions{});
    // The reference points into the comparison, so the comparison must stay alive until the marks
    // of both halves have been read.
    const auto& c = *comparison->Sheets->front().Contents;
    const TwinMarks halves = HalvesMarks(c, false);
    // Without this, a comparator that found no differences would make both results empty and the
    // test would pass without checking anything.
    ASSERT_FALSE(halves.O.empty());
    const TwinMarks marks = ThreeWayMarks(ThreeWayPaintPlanBuilder::Build(comparison), false);
    EXPECT_EQ(marks.O, halves.O);
    EXPECT_EQ(marks.A, halves.A);
    EXPECT_EQ(marks.B, halves.B);
  }
}

TEST(ThreeWayPaintPlanBuilderTests, IdenticalChartsAreMarkedWhereTheHalvesMarkThem) {
  // The same question as for shapes, put to charts: the twins share position and series, and a
  // changed title is what sets one apart.
  const Twins cases[] = {
      {"the second twin retitled alike on both sides", {"T", "T"}, {"T", "U"}, {"T", "U"}},
      {"both twins retitled alike on A", {"T", "T"}, {"U", "U"}, {"T", "T"}},
  };
  for (const Twins& t : cases) {
    SCOPED_TRACE(t.Name);
    const auto sheet = [](const std::vector<std::string>& titles) {
      std::vector<SheetChart> charts;
      for (const auto& title : titles) charts.push_back(ChartOf(title, {SeriesOf("s", "A1:A3")}));
      return SheetOf("S", Rows(3), {}, {{}, charts});
    };
    const std::vector<SheetPtr> o{sheet(t.O)}, a{sheet(t.A)}, b{sheet(t.B)};
    ThreeWayBooks books;
    books.O = o;
    books.A = a;
    books.B = b;
    const auto comparison = ThreeWayBookComparator::Compare(books, ComparisonOptions{});
    // The flag makes both helpers read ChartPaints and not the object marks.
    const TwinMarks halves = HalvesMarks(*comparison->Sheets->front().Contents, true);
    ASSERT_FALSE(halves.O.empty());
    const TwinMarks marks = ThreeWayMarks(ThreeWayPaintPlanBuilder::Build(comparison), true);
    EXPECT_EQ(marks.O, halves.O);
    EXPECT_EQ(marks.A, halves.A);
    EXPECT_EQ(marks.B, halves.B);
  }
}

TEST(ThreeWayPaintPlanBuilderTests, TargetsTabClassesAndMarkClasses) {
  using T = ThreeWayPaintPlanBuilder::BookTargets;
  // The three flags stand for O, A and B in that order. The origin is a target for each of these
  // classes, and a change by one side leaves out the other side's book.
  const std::pair<C, T> targets[] = {{C::A, {true, true, false}},
                                     {C::AUnknown, {true, true, false}},
                                     {C::B, {true, false, true}},
                                     {C::BUnknown, {true, false, true}},
                                     {C::Same, {true, true, true}},
                                     {C::Conflict, {true, true, true}},
                                     {C::ConflictUnverified, {true, true, true}}};
  for (const auto& [cls, want] : targets) EXPECT_EQ(ThreeWayPaintPlanBuilder::Targets(cls), want) << ToString(cls);

  using W = ThreeWayPaintPlanBuilder::Work;
  // The second field of a side counts as a change of its own: "renamed" has no operation, yet it
  // is enough to give class B below.
  const MarkSide none{}, changed{MarkOp::Changed, false}, renamed{MarkOp::None, true};
  EXPECT_EQ(W::ClassOf(ThreeWayMark{}), std::nullopt);
  EXPECT_EQ(W::ClassOf(ThreeWayMark::Of(changed, none, MarkRelation::None, MarkRelation::None)), C::A);
  EXPECT_EQ(W::ClassOf(ThreeWayMark::Of(none, renamed, MarkRelation::None, MarkRelation::None)), C::B);
  // When both sides changed, the operations are alike in this and the next case, so the relation
  // alone decides between Same and Conflict.
  EXPECT_EQ(W::ClassOf(ThreeWayMark::Of(changed, changed, MarkRelation::Same, MarkRelation::None)), C::Same);
  EXPECT_EQ(W::ClassOf(ThreeWayMark::Of(changed, changed, MarkRelation::Conflict, MarkRelation::None)), C::Conflict);

  ThreeWayUnitComparison unit;
  // With equal names and no Presence set there is no renaming and no added or deleted sheet, so
  // the tab has no class.
  unit.NameO = unit.NameA = unit.NameB = "S";
  EXPECT_EQ(ThreeWayPaintPlanBuilder::TabClass(unit), std::nullopt);
  // For a tab, the uncertain classes fold into the certain ones: BUnknown becomes B and
  // ConflictUnverified becomes Conflict.
  for (const auto& [presence, want] : {std::pair{C::A, C::A}, std::pair{C::BUnknown, C::B},
                                       std::pair{C::ConflictUnverified, C::Conflict}, std::pair{C::Same, C::Same}}) {
    unit.Presence = presence;
    EXPECT_EQ(ThreeWayPaintPlanBuilder::TabClass(unit), want) << ToString(presence);
  }
  EXPECT_THROW(ThreeWayPaintPlanBuilder::Build(nullptr), Core::Common::ArgumentNullException);
}

}  // namespace
}  // namespace Ruvex::Excel
