/*
 * Gathers the marks of one three-way sheet comparison into tables indexed by book, then packs one
 * book's tables into a plan. Cells, Lines, Excluded, Objects and Charts each fill their own
 * tables, asking Targets which books a change class marks and ThreeWayPaintColors for the tone.
 * Plan must come after them, since it copies whatever the tables hold at that moment. Lines also
 * records the three sheets and the bands of added and deleted lines, which Comments needs to
 * colour the comments lying on those lines.
 */
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintPlanBuilder.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartParts.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintColors.h"

namespace Ruvex::Excel {

using Core::Comparison::ChartItemDiff;
using Core::Comparison::ChartItemKind;
using Core::Comparison::ObjectDiffKind;
using Core::Comparison::ThreeWay::CellState;
using Core::Comparison::ThreeWay::IsConflict;
using Core::Comparison::ThreeWay::LineChangeKind;
using Core::Comparison::ThreeWay::LineState;
using Core::Comparison::ThreeWay::ThreeWayChartParts;
using Core::Comparison::ThreeWay::ThreeWayLineSide;
using Core::Comparison::ThreeWay::ThreeWayMark;
using Core::Comparison::ThreeWay::ThreeWayMarks;
using Core::Model::A1;
using Core::Model::Cell;
using Core::Model::SheetChart;
using Core::Model::SheetObject;
using Work = ThreeWayPaintPlanBuilder::Work;

namespace {

// The enum values 0, 1 and 2 serve directly as positions in the per-book tables, so renumbering
// the books would redirect every mark.
std::size_t At(ThreeWayBook book) { return static_cast<std::size_t>(book); }

std::string WorkAddressOf(const Cell& cell) { return A1::ToAddress(cell.Row(), cell.Column()); }

// The place of an object in its sheet's list: the place the comparison gave
// it, since of several identical shapes only that one changed; without one,
// the first equal object. -1 when the list or the object is absent or not there.
int ObjectIndexOf(const Core::Model::Sheet::ObjectList& objects, const std::optional<SheetObject>& object, int place) {
  if (!objects || !object) return -1;
  // A known place that is out of range or holds a different object gives -1 without a search, so
  // an equal shape elsewhere is not marked by mistake. With equal shapes at 0 and 1, place 1 gives
  // 1 and place -1 gives 0.
  if (place >= 0)
    return static_cast<std::size_t>(place) < objects->size() && (*objects)[static_cast<std::size_t>(place)] == *object
               ? place
               : -1;
  for (std::size_t i = 0; i < objects->size(); ++i) {
    if ((*objects)[i] == *object) return static_cast<int>(i);
  }
  return -1;
}

// The place of a chart in its sheet's list. A chart copied out of the list
// shares its series list with it, which makes that list its identity; a chart
// rebuilt elsewhere is found by equality.
int ChartIndexOf(const Core::Model::Sheet::ChartList& charts, const std::optional<SheetChart>& chart) {
  if (!charts || !chart) return -1;
  // The identity pass covers the whole list before equality is tried. Of two equal charts at 0 and
  // 1 with separate series lists, a copy of the second is therefore found at 1, where equality
  // alone would stop at 0.
  for (std::size_t i = 0; i < charts->size(); ++i) {
    if (&(*charts)[i].Series() == &chart->Series()) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < charts->size(); ++i) {
    if ((*charts)[i] == *chart) return static_cast<int>(i);
  }
  return -1;
}

// Plan derives its address and index sets from the paint maps through this, so a set and its map
// cannot disagree.
template <class Set, class Map>
Set KeysOf(const Map& map) {
  Set keys;
  for (const auto& entry : map) keys.insert(entry.first);
  return keys;
}

bool IsLabelKind(ChartItemKind kind) {
  return kind == ChartItemKind::DataLabelOnlyA || kind == ChartItemKind::DataLabelOnlyB ||
         kind == ChartItemKind::DataLabelChanged;
}

bool IsSeriesKind(ChartItemKind kind) {
  return kind == ChartItemKind::SeriesOnlyA || kind == ChartItemKind::SeriesOnlyB ||
         kind == ChartItemKind::SeriesChanged;
}

std::string SeriesTone(ThreeWayPaintPlanBuilder::ThreeWayClass cls, ThreeWayBook book) {
  return ThreeWayPaintColors::Pick(cls, book, ThreeWayPaintColors::SeriesA, ThreeWayPaintColors::SeriesB,
                                   ThreeWayPaintColors::SeriesBoth);
}

// One part of a chart change as one book sees it: the item and which of its
// indexes address that book's chart.
struct SelectedPart {
  // Points into the part list held by Charts, which must outlive this entry.
  const ChartItemDiff* Item = nullptr;
  // True for the origin, which reads SeriesA, LabelA and ShapeA; a derived book is the second side
  // and reads the B indexes.
  bool FirstSide = true;
  ThreeWayPaintPlanBuilder::ThreeWayClass Class{};
};

// Sorts the selected parts into maps by series, label and shape, each toned by the part's own
// class, while the chart area takes the class of the whole change. A part without an index for
// this book's side adds nothing, except for titles, which need none.
ChartPaint PaintChart(ThreeWayBook book, const SheetChart& chart, const std::vector<SelectedPart>& parts,
                      ThreeWayPaintPlanBuilder::ThreeWayClass changeClass) {
  std::map<int, ChartItemKind, std::less<>> series;
  std::map<int, std::string, std::less<>> seriesArgb;
  std::map<int, ObjectDiffKind, std::less<>> shapes;
  std::map<int, ClassPaint, std::less<>> shapePaints;
  std::map<LabelKey, ChartItemKind, std::less<>> labels;
  std::map<LabelKey, std::string, std::less<>> labelArgb;
  std::optional<std::string> title, axisTitles;
  const auto& chartSeries = chart.Series();
  for (const SelectedPart& part : parts) {
    const ChartItemDiff& item = *part.Item;
    const std::optional<int> s = part.FirstSide ? item.SeriesA : item.SeriesB;
    const std::optional<int> label = part.FirstSide ? item.LabelA : item.LabelB;
    const std::optional<int> shape = part.FirstSide ? item.ShapeA : item.ShapeB;
    const auto k = part.Class;
    if (item.Kind == ChartItemKind::Title) {
      title = ThreeWayPaintColors::Cell(k, book);
    } else if (item.Kind == ChartItemKind::AxisTitles) {
      axisTitles = ThreeWayPaintColors::Cell(k, book);
    } else if (IsSeriesKind(item.Kind)) {
      if (s) {
        // The series exists on this book; whether it was added or removed is
        // told by the tone and the other books.
        series[*s] = ChartItemKind::SeriesChanged;
        seriesArgb[*s] = SeriesTone(k, book);
      }
    } else if (IsLabelKind(item.Kind)) {
      // Both positions are checked against this book's chart before the label is read; a part that
      // does not fit is dropped.
      if (s && label && *s >= 0 && *s < static_cast<int>(chartSeries.size())) {
        const auto& seriesLabels = chartSeries[static_cast<std::size_t>(*s)].Labels;
        if (*label >= 0 && *label < static_cast<int>(seriesLabels.size())) {
          // The key holds the label's data point, not its position in the list: if the label at
          // position 1 of series 2 belongs to point 5, the key is {2, 5}.
          const LabelKey key{*s, seriesLabels[static_cast<std::size_t>(*label)].Point};
          labels[key] = item.Kind;
          labelArgb[key] = ThreeWayPaintColors::Cell(k, book);
        }
      }
    } else if (item.Kind == ChartItemKind::LabelRangeChanged) {
      if (s) {
        // Does not replace an entry already there, while a series part above overwrites. The tone
        // of a real series change thus wins whichever of the two parts comes first.
        series.try_emplace(*s, ChartItemKind::SeriesChanged);
        seriesArgb.try_emplace(*s, SeriesTone(k, book));
      }
    } else if (shape && *shape >= 0) {
      // Stays empty for a kind that is none of the three shape kinds, and then nothing is painted.
      std::optional<ObjectDiffKind> kind;
      if (item.Kind == ChartItemKind::ShapeOnlyA) kind = ObjectDiffKind::OnlyA;
      if (item.Kind == ChartItemKind::ShapeOnlyB) kind = ObjectDiffKind::OnlyB;
      if (item.Kind == ChartItemKind::ShapeChanged) kind = ObjectDiffKind::Changed;
      if (kind) {
        shapes[*shape] = *kind;
        shapePaints[*shape] = ClassPaint{ThreeWayPaintColors::Cell(k, book), IsConflict(k)};
      }
    }
  }
  ChartPaint paint;
  paint.Kind = Core::Comparison::ChartDiffKind::Changed;
  paint.TitleChanged = title.has_value();
  paint.AxisTitlesChanged = axisTitles.has_value();
  paint.Series = ReadOnlyMap<int, ChartItemKind>(std::move(series));
  paint.SeriesArgb = ReadOnlyMap<int, std::string>(std::move(seriesArgb));
  // Empty shape and label maps leave their members at the default, whereas the two series maps are
  // set in every case.
  if (!shapes.empty()) paint.Shapes = ReadOnlyMap<int, ObjectDiffKind>(std::move(shapes));
  if (!shapePaints.empty()) paint.ShapePaints = ReadOnlyMap<int, ClassPaint>(std::move(shapePaints));
  if (!labels.empty()) paint.Labels = ReadOnlyMap<LabelKey, ChartItemKind>(std::move(labels));
  if (!labelArgb.empty()) paint.LabelArgb = ReadOnlyMap<LabelKey, std::string>(std::move(labelArgb));
  paint.AreaArgb = ThreeWayPaintColors::Cell(changeClass, book);
  paint.TitleArgb = std::move(title);
  paint.AxisTitlesArgb = std::move(axisTitles);
  // Red title text marks a conflict in the derived books; the origin shows it by tone alone.
  paint.RedTitleText = book != ThreeWayBook::O && IsConflict(changeClass);
  return paint;
}

}  // namespace

// Reduces a mark to the sides it names: A alone gives A, B alone gives B, and both give Same or
// Conflict depending on whether they agree. An empty mark gives nothing, and the caller then keeps
// the class it already had.
std::optional<ThreeWayPaintPlanBuilder::ThreeWayClass> Work::ClassOf(const ThreeWayMark& mark) {
  if (!mark.Any()) return std::nullopt;
  if (!mark.B.Any()) return ThreeWayClass::A;
  if (mark.A.Any()) return mark.IsSame() ? ThreeWayClass::Same : ThreeWayClass::Conflict;
  return ThreeWayClass::B;
}

bool Work::In(BookTargets targets, ThreeWayBook book) {
  switch (book) {
    case ThreeWayBook::O:
      return targets.O;
    case ThreeWayBook::A:
      return targets.A;
    default:
      return targets.B;
  }
}

// Judges the content and the comment of each cell separately, since one side may have changed the
// value and the other the comment. If OfContent names only A and OfComment only B, the fill gets
// class A and the comment class B, whatever the class of the whole cell.
void Work::Cells(const SheetComparison& c) {
  const bool byFormula = c.OA && c.OA->ByFormula;
  for (const auto& q : c.Cells) {
    const bool changed = q.A.State == CellState::Changed || q.B.State == CellState::Changed;
    const bool unknown = q.A.State == CellState::Unknown || q.B.State == CellState::Unknown || q.UnknownO;
    // Stays true for cells of unknown value. Only a certain change is tested further, so that a
    // cell differing in nothing but its comment gets a comment fill and no cell fill.
    bool contentMarked = true;
    if (changed && !unknown) {
      // The last argument is true only when the strikes of both this side and the origin are
      // known.
      const auto differs = [&](const auto& side, bool sideStrikes) {
        return side.State == CellState::Changed && side.Cell &&
               !Core::Comparison::CellMatch::DataEqualsExceptComment(*side.Cell, q.O, byFormula,
                                                                     !sideStrikes && !q.UnknownStrikes.O);
      };
      contentMarked = differs(q.A, q.UnknownStrikes.A) || differs(q.B, q.UnknownStrikes.B);
    }
    const ThreeWayMark commentMark = ThreeWayMarks::OfComment(q);
    const bool commentMarked = commentMark.Any();
    ThreeWayClass contentClass = q.Class;
    if (changed && !unknown) {
      if (auto cls = ClassOf(ThreeWayMarks::OfContent(q, byFormula))) contentClass = *cls;
    }
    ThreeWayClass commentClass = q.Class;
    // Unlike the content class, this is also narrowed for cells of unknown value, because the
    // comment mark is worked out separately.
    if (changed || unknown) {
      if (auto cls = ClassOf(commentMark)) commentClass = *cls;
    }
    const BookTargets contentTargets = Targets(contentClass);
    const BookTargets commentTargets = Targets(commentClass);
    // Keys each mark by the address of that book's own cell, as the same cell may sit at different
    // addresses in the three books. A book without the cell is skipped.
    const auto put = [&](ThreeWayBook book, const Cell* cell) {
      if (!cell) return;
      const std::size_t b = At(book);
      if (contentMarked && In(contentTargets, book)) {
        cellPaints_[b][WorkAddressOf(*cell)] =
            ClassPaint{ThreeWayPaintColors::Cell(contentClass, book), IsConflict(contentClass)};
      }
      if (commentMarked && cell->Comment() && In(commentTargets, book)) {
        commentFills_[b][WorkAddressOf(*cell)] = ThreeWayPaintColors::Cell(commentClass, book);
      }
    };
    put(ThreeWayBook::O, &q.O);
    put(ThreeWayBook::A, q.A.Cell ? &*q.A.Cell : nullptr);
    put(ThreeWayBook::B, q.B.Cell ? &*q.B.Cell : nullptr);
  }
}

// Runs for rows or for columns, as the flag says, and fills the matching tables. Bands repeat the
// tone of added and deleted lines only, so comments on a moved line do not take its colour from
// Comments.
void Work::Lines(const SheetComparison& c, const LineChanges& changes, bool rows) {
  sheets_[At(ThreeWayBook::O)] = c.O;
  sheets_[At(ThreeWayBook::A)] = c.A;
  sheets_[At(ThreeWayBook::B)] = c.B;
  auto& paints = rows ? rowPaints_ : columnPaints_;
  auto& bands = rows ? rowBands_ : columnBands_;
  for (const auto& p : changes) {
    const BookTargets targets = Targets(p.Class);
    const bool addDel = p.Kind == LineChangeKind::Added || p.Kind == LineChangeKind::Deleted;
    const auto put = [&](ThreeWayBook book, const ThreeWayLineSide& side) {
      // A gap has no line in this book, so its index must not be used as a key.
      if (!In(targets, book) || side.Place.IsGap) return;
      const std::string band = ThreeWayPaintColors::Band(p.Class, book);
      paints[At(book)][side.Place.Index] = ClassPaint{band, IsConflict(p.Class)};
      if (addDel) bands[At(book)][side.Place.Index] = band;
    };
    // An added line is painted in the books that added it and a deleted one in the origin, where
    // it still exists. For a move made by A alone, the origin and A are painted and B is not, each
    // still subject to the targets.
    switch (p.Kind) {
      case LineChangeKind::Added:
        if (p.A.State == LineState::Added) put(ThreeWayBook::A, p.A);
        if (p.B.State == LineState::Added) put(ThreeWayBook::B, p.B);
        break;
      case LineChangeKind::Deleted:
        put(ThreeWayBook::O, p.O);
        break;
      case LineChangeKind::Moved:
        put(ThreeWayBook::O, p.O);
        if (p.A.State == LineState::Moved) put(ThreeWayBook::A, p.A);
        if (p.B.State == LineState::Moved) put(ThreeWayBook::B, p.B);
        break;
    }
  }
}

// The origin is the first side of both two-way comparisons, so it gathers unknown addresses from
// both, and the set keeps an address found twice once. A derived book is the second side of its
// own comparison, and is passed over when the sheet was deleted in it.
void Work::Excluded(const SheetComparison& c) {
  const auto gain = [](std::set<std::string>& set, const Core::Comparison::SheetComparison::Ptr& two, bool first) {
    if (!two) return;
    for (auto& address : first ? two->UnknownAddressesA() : two->UnknownAddressesB()) set.insert(std::move(address));
  };
  gain(unknown_[At(ThreeWayBook::O)], c.OA, true);
  gain(unknown_[At(ThreeWayBook::O)], c.OB, true);
  if (c.DeletedIn != Core::Common::Side::A) gain(unknown_[At(ThreeWayBook::A)], c.OA, false);
  if (c.DeletedIn != Core::Common::Side::B) gain(unknown_[At(ThreeWayBook::B)], c.OB, false);
}

void Work::Objects(const SheetComparison& c) {
  for (const auto& ch : c.Objects) {
    // An object that could not be fully read is marked only if some change to it is certain.
    if (ch.HasUnread() && !ch.HasCertainChange()) continue;
    const BookTargets targets = Targets(ch.Class);
    const auto put = [&](ThreeWayBook book, const Core::Comparison::SheetPtr& sheet,
                         const std::optional<SheetObject>& object, int place) {
      // The place is looked up in each book's own list, since one object can stand at different
      // positions in the three sheets. A missing sheet or object gives -1 and no mark.
      const int position = sheet ? ObjectIndexOf(sheet->Objects(), object, place) : -1;
      if (!In(targets, book) || position < 0) return;
      objectPaints_[At(book)][position] = ClassPaint{ThreeWayPaintColors::Cell(ch.Class, book), IsConflict(ch.Class)};
    };
    put(ThreeWayBook::O, c.O, ch.O, ch.OIndex);
    put(ThreeWayBook::A, c.A, ch.A.Object, ch.A.Index);
    put(ThreeWayBook::B, c.B, ch.B.Object, ch.B.Index);
  }
}

void Work::Charts(const SheetComparison& c) {
  for (const auto& ch : c.Charts) {
    if (ch.HasUnread() && !ch.HasCertainChange()) continue;
    const BookTargets targets = Targets(ch.Class);
    const auto parts = ThreeWayChartParts::Of(ch);
    const auto put = [&](ThreeWayBook book, const Core::Comparison::SheetPtr& sheet,
                         const std::optional<SheetChart>& chart) {
      const int position = sheet ? ChartIndexOf(sheet->Charts(), chart) : -1;
      if (!In(targets, book) || position < 0) return;
      std::vector<SelectedPart> selected;
      for (const auto& part : parts) {
        // The origin is the first side of both two-way comparisons.
        const std::optional<ChartItemDiff>* item = nullptr;
        // Where both sides changed the part, the origin takes A's item, so the part is selected
        // once; otherwise it takes B's. Either item addresses the origin through its first-side
        // indexes.
        if (book == ThreeWayBook::O) item = part.A ? &part.A : &part.B;
        if (book == ThreeWayBook::A) item = &part.A;
        if (book == ThreeWayBook::B) item = &part.B;
        if (*item) selected.push_back({&**item, book == ThreeWayBook::O, part.Class});
      }
      // The chart is present here, because a position of 0 or more requires it. With no part
      // selected, the chart still gets its area tone.
      chartPaints_[At(book)][position] = PaintChart(book, *chart, selected, ch.Class);
    };
    put(ThreeWayBook::O, c.O, ch.O);
    put(ThreeWayBook::A, c.A, ch.A.Chart);
    put(ThreeWayBook::B, c.B, ch.B.Chart);
  }
}

// Starts from the fills found by Cells and adds the band tone for other comments on added or
// deleted lines. A comment's own change wins over a band, and a row band over a column band: at a
// crossing of both, the row's tone is used.
std::map<std::string, std::string, std::less<>> Work::Comments(ThreeWayBook book) const {
  const std::size_t b = At(book);
  const auto& rows = rowBands_[b];
  const auto& columns = columnBands_[b];
  auto fills = commentFills_[b];
  if ((rows.empty() && columns.empty()) || !sheets_[b]) return fills;
  for (const Cell& cell : sheets_[b]->Cells()) {
    if (!cell.Comment()) continue;
    const std::string address = WorkAddressOf(cell);
    if (fills.contains(address)) continue;
    if (auto row = rows.find(cell.Row()); row != rows.end()) {
      fills.emplace(address, row->second);
    } else if (auto column = columns.find(cell.Column()); column != columns.end()) {
      fills.emplace(address, column->second);
    }
  }
  return fills;
}

// Leaves the tables untouched, so it can be called once for each book.
SheetPlanPtr Work::Plan(ThreeWayBook book, std::optional<std::string> tab, bool hasDiff, bool redundant) const {
  const std::size_t b = At(book);
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->IsThreeWay = true;
  plan->Legend = PaintLegend::ThreeWay(book, !unknown_[b].empty());
  plan->TabColor = std::move(tab);
  plan->HasDiff = hasDiff;
  plan->IsRedundantSheet = redundant;
  plan->CellPaints = ReadOnlyMap<std::string, ClassPaint>(cellPaints_[b]);
  plan->DiffCellAddresses = TextSet(KeysOf<std::unordered_set<std::string, TextHash, std::equal_to<>>>(cellPaints_[b]));
  plan->RowPaints = ReadOnlyMap<int, ClassPaint>(rowPaints_[b]);
  // Holds every painted row, moved ones included, as Lines puts all kinds into one table; the
  // plan's moved sets are not filled here. Columns work the same way.
  plan->RedundantRows = IndexSet(KeysOf<std::unordered_set<int>>(rowPaints_[b]));
  plan->ColumnPaints = ReadOnlyMap<int, ClassPaint>(columnPaints_[b]);
  plan->RedundantColumns = IndexSet(KeysOf<std::unordered_set<int>>(columnPaints_[b]));
  plan->CommentFills = ReadOnlyMap<std::string, std::string>(Comments(book));
  plan->UnknownCellAddresses = TextSet({unknown_[b].begin(), unknown_[b].end()});
  plan->ObjectPaints = ReadOnlyMap<int, ClassPaint>(objectPaints_[b]);
  std::map<int, ObjectDiffKind, std::less<>> objects;
  // Every painted object is listed as Changed, even one added or removed; its class shows through
  // the tone in ObjectPaints.
  for (const auto& [position, paint] : objectPaints_[b]) objects.emplace(position, ObjectDiffKind::Changed);
  plan->ObjectDiffIndexes = ReadOnlyMap<int, ObjectDiffKind>(std::move(objects));
  plan->ChartPaints = ReadOnlyMap<int, ChartPaint>(chartPaints_[b]);
  return plan;
}

}  // namespace Ruvex::Excel
