/*
 * Splits one sheet comparison into two paint plans, one for each side. Build walks the
 * comparison's lists once and sorts every finding into a SideSets for A and one for B, with
 * AddObjectIndex and AddChartPaint translating objects and charts into positions on their own
 * sheet. PlanOf then moves each collection into a finished plan. Cell data and comments are judged
 * separately, so one cell can be marked for both.
 */
#include "Ruvex.Excel/Painting/Planning/PaintPlanBuilder.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Excel {

using Core::Comparison::ChartItemKind;
using Core::Comparison::ObjectDiffKind;
using Core::Model::A1;

namespace {

// One side's share of the comparison, collected before the plan is made.
struct SideSets {
  // Cells whose data differs; a pair that differs in its comment alone is left out.
  PaintPlanBuilder::AddressSet DiffCells;
  PaintPlanBuilder::AddressSet DiffComments;
  // Comments without a counterpart. PlanOf later adds those lying in one-side rows and columns.
  PaintPlanBuilder::AddressSet OneSideComments;
  // Also decides whether the legend shows its row for unknown values.
  PaintPlanBuilder::AddressSet Unknown;
  std::unordered_set<int> Rows;
  std::unordered_set<int> Columns;
  std::unordered_set<int> MovedRows;
  std::unordered_set<int> MovedColumns;
  PaintPlanBuilder::ObjectKinds Objects;
  PaintPlanBuilder::ChartPaints Charts;
};

std::string AddressOf(const Core::Model::Cell& cell) { return A1::ToAddress(cell.Row(), cell.Column()); }

bool IsLabelItem(ChartItemKind kind) {
  return kind == ChartItemKind::DataLabelOnlyA || kind == ChartItemKind::DataLabelOnlyB ||
         kind == ChartItemKind::DataLabelChanged;
}

bool IsSeriesItem(ChartItemKind kind) {
  return kind == ChartItemKind::SeriesOnlyA || kind == ChartItemKind::SeriesOnlyB ||
         kind == ChartItemKind::SeriesChanged;
}

// Consumes the sets, so the order counts: UnionComments must read the rows and columns before they
// are moved out, and the legend must test Unknown before that set is moved.
SheetPlanPtr PlanOf(SideSets& s, const Core::Model::Sheet& sheet, Core::Common::Side side, bool hasDiff) {
  auto plan = std::make_shared<SheetPaintPlan>();
  PaintPlanBuilder::UnionComments(s.OneSideComments, sheet, s.Rows, s.Columns);
  plan->DiffCellAddresses = TextSet(std::move(s.DiffCells));
  plan->RedundantRows = IndexSet(std::move(s.Rows));
  plan->RedundantColumns = IndexSet(std::move(s.Columns));
  plan->MovedRows = IndexSet(std::move(s.MovedRows));
  plan->MovedColumns = IndexSet(std::move(s.MovedColumns));
  plan->DiffCommentAddresses = TextSet(std::move(s.DiffComments));
  plan->RedundantCommentAddresses = TextSet(std::move(s.OneSideComments));
  plan->ObjectDiffIndexes = ReadOnlyMap<int, ObjectDiffKind>(std::move(s.Objects));
  plan->ChartPaints = ReadOnlyMap<int, ChartPaint>(std::move(s.Charts));
  plan->HasDiff = hasDiff;
  plan->Legend = PaintLegend::TwoWay(side, !s.Unknown.empty());
  plan->UnknownCellAddresses = TextSet(std::move(s.Unknown));
  return plan;
}

}  // namespace

std::pair<SheetPlanPtr, SheetPlanPtr> PaintPlanBuilder::Build(
    const Core::Comparison::SheetComparison::Ptr& comparison) {
  if (!comparison) throw Core::Common::ArgumentNullException("comparison");
  const Core::Comparison::SheetComparison& c = *comparison;
  SideSets a, b;

  for (const auto& pair : c.DiffCells) {
    // DiffCells also holds pairs that differ in their comment alone, so the data is compared again
    // here to keep those cells from being coloured as changed.
    if (!Core::Comparison::CellMatch::DataEqualsExceptComment(pair.A, pair.B, c.ByFormula, true)) {
      a.DiffCells.insert(AddressOf(pair.A));
      b.DiffCells.insert(AddressOf(pair.B));
    }
    const auto& ca = pair.A.Comment();
    const auto& cb = pair.B.Comment();
    // Also skips pairs where neither cell has a comment, so the last branch below can rely on B
    // having one.
    if (ca == cb) continue;
    if (ca && cb) {
      a.DiffComments.insert(AddressOf(pair.A));
      b.DiffComments.insert(AddressOf(pair.B));
    } else if (ca) {
      a.OneSideComments.insert(AddressOf(pair.A));
    } else {
      b.OneSideComments.insert(AddressOf(pair.B));
    }
  }
  a.Rows.insert(c.RedundantRows.A.begin(), c.RedundantRows.A.end());
  b.Rows.insert(c.RedundantRows.B.begin(), c.RedundantRows.B.end());
  a.Columns.insert(c.RedundantColumns.A.begin(), c.RedundantColumns.A.end());
  b.Columns.insert(c.RedundantColumns.B.begin(), c.RedundantColumns.B.end());

  const auto& sheetA = *c.Sheets.A;
  const auto& sheetB = *c.Sheets.B;
  // Both sides are offered each difference; the side on which the object is absent is skipped
  // inside the helper.
  for (const auto& d : c.ObjectDiffs) {
    AddObjectIndex(a.Objects, sheetA.Objects(), d.A, d.Kind, d.IndexA);
    AddObjectIndex(b.Objects, sheetB.Objects(), d.B, d.Kind, d.IndexB);
  }
  for (const auto& d : c.ChartDiffs) {
    AddChartPaint(a.Charts, sheetA.Charts(), d.A, d, true);
    AddChartPaint(b.Charts, sheetB.Charts(), d.B, d, false);
  }
  for (const auto& m : c.MovedRows) {
    a.MovedRows.insert(m.IndexA);
    b.MovedRows.insert(m.IndexB);
  }
  for (const auto& m : c.MovedColumns) {
    a.MovedColumns.insert(m.IndexA);
    b.MovedColumns.insert(m.IndexB);
  }
  // Recorded per side, so a pair may mark A, B or both, and the two legends can differ in their
  // unknown row.
  for (const auto& u : c.UnknownCells) {
    if (u.UnknownA) a.Unknown.insert(AddressOf(u.A));
    if (u.UnknownB) b.Unknown.insert(AddressOf(u.B));
  }
  // Taken from the whole comparison and given to both plans, so the two sheets agree even when a
  // difference leaves marks on one of them.
  const bool hasDiff = c.HasDiff();
  return {PlanOf(a, sheetA, Core::Common::Side::A, hasDiff), PlanOf(b, sheetB, Core::Common::Side::B, hasDiff)};
}

// Records the kind of difference under the object's position in the sheet's list. A position of 0
// or more is used as given and checked against the object; if it is out of range or holds
// something else, nothing is marked and no search follows.
void PaintPlanBuilder::AddObjectIndex(ObjectKinds& target, const Core::Model::Sheet::ObjectList& objects,
                                      const std::optional<Core::Model::SheetObject>& object, ObjectDiffKind kind,
                                      int index) {
  if (!objects || !object) return;
  if (index >= 0) {
    // By place: of several identical shapes only the one compared is marked.
    if (static_cast<std::size_t>(index) < objects->size() && (*objects)[static_cast<std::size_t>(index)] == *object)
      target[index] = kind;
    return;
  }
  // A negative index means the place is not known, so the first equal object is marked and later
  // identical ones are not.
  for (std::size_t i = 0; i < objects->size(); ++i) {
    if ((*objects)[i] == *object) {
      target[static_cast<int>(i)] = kind;
      return;
    }
  }
}

// Builds the paint of one chart on one side and stores it under the chart's position on the sheet.
// sideA selects which of each item's paired positions apply, since the same series, label or shape
// can sit at different places in the two charts.
void PaintPlanBuilder::AddChartPaint(ChartPaints& target, const Core::Model::Sheet::ChartList& charts,
                                     const std::optional<Core::Model::SheetChart>& chart,
                                     const Core::Comparison::ChartDiff& diff, bool sideA) {
  if (!charts || !chart) return;
  // A copy of a chart shares its series list with the chart it was copied
  // from, which makes the list's address the chart's identity.
  int position = -1;
  for (std::size_t i = 0; i < charts->size(); ++i) {
    // Compares addresses, not contents, so another chart with equal series is not mistaken for
    // this one.
    if (&(*charts)[i].Series() == &chart->Series()) {
      position = static_cast<int>(i);
      break;
    }
  }
  if (position < 0) return;

  std::map<int, ChartItemKind, std::less<>> series;
  std::map<int, ObjectDiffKind, std::less<>> shapes;
  std::map<LabelKey, ChartItemKind, std::less<>> labels;
  const auto& chartSeries = chart->Series();
  bool title = false, axisTitles = false;
  for (const auto& item : diff.Items) {
    title = title || item.Kind == ChartItemKind::Title;
    axisTitles = axisTitles || item.Kind == ChartItemKind::AxisTitles;
    const std::optional<int> s = sideA ? item.SeriesA : item.SeriesB;
    const std::optional<int> label = sideA ? item.LabelA : item.LabelB;
    const std::optional<int> shape = sideA ? item.ShapeA : item.ShapeB;
    if (IsLabelItem(item.Kind)) {
      // Both positions are checked before use because they index the lists directly. The key holds
      // the label's point number, not its place in the list: in series 2, a label at position 1
      // whose Point is 4 is stored as (2, 4).
      if (s && label && *s >= 0 && *s < static_cast<int>(chartSeries.size())) {
        const auto& seriesLabels = chartSeries[static_cast<std::size_t>(*s)].Labels;
        if (*label >= 0 && *label < static_cast<int>(seriesLabels.size())) {
          labels[LabelKey{*s, seriesLabels[static_cast<std::size_t>(*label)].Point}] = item.Kind;
        }
      }
      continue;
    }
    if (item.Kind == ChartItemKind::LabelRangeChanged) {
      // Marks the series as changed unless it already has a kind. A series item below overwrites
      // instead, so SeriesOnlyA or SeriesOnlyB wins whichever item comes first.
      if (s) series.try_emplace(*s, ChartItemKind::SeriesChanged);
      continue;
    }
    if (s && IsSeriesItem(item.Kind)) series[*s] = item.Kind;
    if (shape && *shape >= 0) {
      if (item.Kind == ChartItemKind::ShapeOnlyA) shapes[*shape] = ObjectDiffKind::OnlyA;
      if (item.Kind == ChartItemKind::ShapeOnlyB) shapes[*shape] = ObjectDiffKind::OnlyB;
      if (item.Kind == ChartItemKind::ShapeChanged) shapes[*shape] = ObjectDiffKind::Changed;
    }
  }
  ChartPaint paint;
  paint.Kind = diff.Kind;
  paint.TitleChanged = title;
  paint.AxisTitlesChanged = axisTitles;
  paint.Series = ReadOnlyMap<int, ChartItemKind>(std::move(series));
  // Shapes and Labels stay absent when nothing was collected, whereas Series is set even when
  // empty.
  if (!shapes.empty()) paint.Shapes = ReadOnlyMap<int, ObjectDiffKind>(std::move(shapes));
  if (!labels.empty()) paint.Labels = ReadOnlyMap<LabelKey, ChartItemKind>(std::move(labels));
  target[position] = std::move(paint);
}

// Adds the commented cells that lie in the given rows or columns, so that comments in one-side
// content are marked as one-side too. It changes the caller's set and returns that same set; a
// cell in both a listed row and a listed column is added once.
PaintPlanBuilder::AddressSet& PaintPlanBuilder::UnionComments(AddressSet& comments, const Core::Model::Sheet& sheet,
                                                              const std::unordered_set<int>& rows,
                                                              const std::unordered_set<int>& columns) {
  // Without one-side rows or columns no cell can match, which saves walking the whole sheet.
  if (rows.empty() && columns.empty()) return comments;
  for (const auto& cell : sheet.Cells()) {
    if (cell.Comment() && (rows.contains(cell.Row()) || columns.contains(cell.Column()))) {
      comments.insert(AddressOf(cell));
    }
  }
  return comments;
}

}  // namespace Ruvex::Excel
