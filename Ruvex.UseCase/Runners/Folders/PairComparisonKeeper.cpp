/*
 * Makes slimmed copies of finished book comparisons, so that a long run can hold many of them.
 * Keep copies the book and sends its compared sheets through KeepSheet, which drops cells and
 * equal lines and swaps sheets and line pairings for equal ones already pooled in two hash sets.
 * The comparison passed in is left unchanged. Pooled objects are shared between results, so a kept
 * comparison must not be altered in place.
 */
#include "Ruvex.UseCase/Runners/Folders/PairComparisonKeeper.h"

#include <functional>
#include <utility>
#include <vector>

namespace Ruvex::UseCase {

namespace {

using Core::Comparison::LineMatchQuality;
using Core::Comparison::SharedRuns;

template <class List>
void ShareIfEmpty(List& list) {
  if (list.empty()) list = List::Empty();
}

// Rebuilds the list from the runs whose Diff is above zero. Runs of 5, 2 and 3 lines with Diff 0,
// 4 and 0 give a list of 2 elements, so a position in the result is no longer a line number. When
// nothing was dropped the given list is returned in place of the rebuilt one.
SharedRuns<LineMatchQuality> DifferingLinesOnly(const SharedRuns<LineMatchQuality>& scores) {
  Core::Common::RunList<LineMatchQuality> kept;
  std::size_t differing = 0;
  for (std::size_t r = 0; r < scores->Runs().size(); ++r) {
    const LineMatchQuality first = scores->Runs()[r].First;
    if (first.Diff <= 0) continue;
    kept.AppendRun(first, scores->RunLength(r));
    differing += scores->RunLength(r);
  }
  if (differing == 0) return SharedRuns<LineMatchQuality>::Empty();
  if (differing == scores.size()) return scores;
  return SharedRuns<LineMatchQuality>(std::move(kept));
}

}  // namespace

std::size_t PairComparisonKeeper::SameLines::operator()(const LinePairs& pairs) const noexcept {
  std::size_t h = pairs.size();
  // Goes over runs, not single lines, so a long sheet with few breaks in its pairing is hashed
  // quickly.
  for (const auto& run : pairs->Runs())
    h = (h * 1000003u ^ std::hash<Core::Matching::Correspondence>{}(run.First)) * 1000003u ^ run.Start;
  return h;
}

// Hashes just name and size, and leaves sheets that differ in other ways to the equality below. A
// field added here must be compared there too, or equal sheets could get different hashes and be
// stored twice.
std::size_t PairComparisonKeeper::SameShape::operator()(const SheetPtr& sheet) const noexcept {
  std::size_t h = std::hash<std::string>{}(sheet->Name());
  h = h * 1000003u ^ static_cast<std::size_t>(sheet->RowCount());
  h = h * 1000003u ^ static_cast<std::size_t>(sheet->ColumnCount());
  return h;
}

bool PairComparisonKeeper::SameShape::operator()(const SheetPtr& x, const SheetPtr& y) const noexcept {
  // The uncached formula cells are compared by address. Two equal lists held in separate objects
  // make the sheets count as different, which costs a second copy but does not mix sheets up.
  return x->Name() == y->Name() && x->RowCount() == y->RowCount() && x->ColumnCount() == y->ColumnCount() &&
         x->Kind() == y->Kind() && x->ObjectsUnreadable() == y->ObjectsUnreadable() &&
         x->ChartsUnreadable() == y->ChartsUnreadable() && x->Objects() == y->Objects() && x->Charts() == y->Charts() &&
         &x->UncachedFormulaCells() == &y->UncachedFormulaCells();
}

PairComparisonKeeper::SheetPtr PairComparisonKeeper::Shared(const SheetPtr& sheet) {
  const SheetPtr bare = sheet->WithoutCells();
  // SameShape does not look at cells, so a sheet that still has some must stay out of the pool, or
  // it could be replaced by one with other cells.
  if (!bare->Cells().empty()) return bare;
  // When an equal sheet is already in the set, insert adds nothing and points to the older one,
  // and the new copy is released.
  return *sheets_.insert(bare).first;
}

PairComparisonKeeper::LinePairs PairComparisonKeeper::Shared(const LinePairs& pairs) {
  if (pairs.empty()) return LinePairs::Empty();
  return *linePairs_.insert(pairs).first;
}

Core::Comparison::SheetComparison::Ptr PairComparisonKeeper::KeepSheet(const Core::Comparison::SheetComparison& sheet) {
  auto kept = std::make_shared<Core::Comparison::SheetComparison>(sheet);
  if (kept->Sheets.A) kept->Sheets.A = Shared(kept->Sheets.A);
  if (kept->Sheets.B) kept->Sheets.B = Shared(kept->Sheets.B);
  kept->RowPairs = Shared(kept->RowPairs);
  kept->ColumnPairs = Shared(kept->ColumnPairs);
  kept->RowScores = DifferingLinesOnly(kept->RowScores);
  kept->ColumnScores = DifferingLinesOnly(kept->ColumnScores);
  ShareIfEmpty(kept->RedundantRows.A);
  ShareIfEmpty(kept->RedundantRows.B);
  ShareIfEmpty(kept->RedundantColumns.A);
  ShareIfEmpty(kept->RedundantColumns.B);
  ShareIfEmpty(kept->DiffCells);
  ShareIfEmpty(kept->MovedRows);
  ShareIfEmpty(kept->MovedColumns);
  ShareIfEmpty(kept->ObjectDiffs);
  ShareIfEmpty(kept->ChartDiffs);
  ShareIfEmpty(kept->SameObjects);
  ShareIfEmpty(kept->SameCharts);
  ShareIfEmpty(kept->UnknownCells);
  return kept;
}

Core::Comparison::BookComparison::Ptr PairComparisonKeeper::Keep(const Core::Comparison::BookComparison& comparison) {
  std::vector<Core::Comparison::SheetPairComparison> pairs;
  pairs.reserve(comparison.SheetPairs.size());
  for (const auto& p : comparison.SheetPairs)
    pairs.push_back(p.Comparison ? Core::Comparison::SheetPairComparison{p.NameA, p.NameB, KeepSheet(*p.Comparison)}
                                 : p);
  auto kept = std::make_shared<Core::Comparison::BookComparison>(comparison);
  kept->SheetPairs = Core::Comparison::SharedList<Core::Comparison::SheetPairComparison>(std::move(pairs));
  return kept;
}

}  // namespace Ruvex::UseCase
