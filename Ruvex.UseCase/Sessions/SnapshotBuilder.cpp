/*
 * Turns comparison results into the snapshots a session stores. Each level is built from the one
 * below: trees from files and subfolders, files from sheets, sheets from two axis alignments and
 * the worst line scores. Dir and BuildTree call each other down the folder tree. A pair's state is
 * settled by presence first and by TwoWayMarks last, so a one-sided pair is not examined for
 * changes. Lines are stored by label, not by index.
 */
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/LineRangeText.h"

namespace Ruvex::UseCase {

namespace {

using namespace Core::Comparison;
using Core::Model::A1;
using Core::Model::LineRangeText;

// The two label functions are what lets one piece of code serve both axes; they are passed as a
// function pointer to the scores and as a Label to the alignment.
std::string SnapshotRowLabel(int index) { return A1::RowToLabel(index); }
std::string SnapshotColumnLabel(int index) { return A1::ColumnToLetters(index); }

// An absent sheet counts as zero lines, so a one-sided comparison still gets valid axis sizes.
int SnapshotRowCount(const SheetPtr& sheet) { return sheet ? sheet->RowCount() : 0; }
int SnapshotColumnCount(const SheetPtr& sheet) { return sheet ? sheet->ColumnCount() : 0; }

// The matched pairs with at least one differing position, worst ratio first;
// equal ratios keep their alignment order.
std::vector<LineScoreView> DifferingLineScores(const SharedRuns<LineMatchQuality>& scores, std::string (*label)(int),
                                               std::size_t limit) {
  // A run's lines share their counts: runs without a difference are passed over whole.
  std::vector<LineMatchQuality> differing;
  for (std::size_t r = 0; r < scores->Runs().size(); ++r) {
    const LineMatchQuality first = scores->Runs()[r].First;
    if (first.Diff <= 0) continue;
    // A run of length 3 with Diff 2 adds three entries, Advance(first, 0) to Advance(first, 2), so
    // each line gets an entry of its own.
    for (std::size_t k = 0; k < scores->RunLength(r); ++k)
      differing.push_back(Core::Common::RunStep<LineMatchQuality>::Advance(first, k));
  }
  // The sort must be stable to keep ties in alignment order: ratios 0.5, 0.2, 0.5 become 0.2, the
  // first 0.5, the second 0.5.
  std::stable_sort(differing.begin(), differing.end(),
                   [](const LineMatchQuality& x, const LineMatchQuality& y) { return x.Ratio() < y.Ratio(); });
  // Cut only after sorting, so that the best matches are the ones dropped: a limit of 2 on those
  // three keeps 0.2 and the first 0.5. Labels are then made just for the lines that stay.
  if (differing.size() > limit) differing.resize(limit);
  std::vector<LineScoreView> views;
  views.reserve(differing.size());
  for (const LineMatchQuality& q : differing) views.push_back({label(q.IndexA), label(q.IndexB), q.Agree, q.Diff});
  return views;
}

}  // namespace

// Builds one axis, rows or columns alike. `pairs` and both lists in `oneSided` are dereferenced
// untested, so a caller must supply them even when they are empty.
AxisAlignment SnapshotBuilder::BuildAxis(int countA, int countB,
                                         const SharedRuns<Core::Matching::Correspondence>& pairs,
                                         const Core::Common::Pair<SharedRuns<int>>& oneSided,
                                         const SharedList<LineMatchQuality>& moved, const Label& label) {
  // The braces fill the members by position, so this line depends on their order in AxisAlignment.
  // The matched count starts at 0 and is set below.
  AxisAlignment axis{countA, countB, 0, {}, {}, {}};
  // A moved line is one-sided in the pairing, so it is not counted here.
  std::size_t matched = 0;
  // The first element speaks for its whole run: a matched run of 5, an unmatched one of 2 and a
  // matched one of 3 give 8 without visiting single lines.
  for (std::size_t r = 0; r < pairs->Runs().size(); ++r)
    if (pairs->Runs()[r].First.IsMatched()) matched += pairs->RunLength(r);
  axis.matched = static_cast<int>(matched);
  axis.movedAtoB.reserve(moved.size());
  for (const LineMatchQuality& move : moved) axis.movedAtoB.push_back({label(move.IndexA), label(move.IndexB)});
  axis.surplusA = LineRangeText::LabelsOfRuns(*oneSided.A, label);
  axis.surplusB = LineRangeText::LabelsOfRuns(*oneSided.B, label);
  return axis;
}

AxisAlignment SnapshotBuilder::RowAlignment(const SheetComparison& c) {
  return BuildAxis(SnapshotRowCount(c.Sheets.A), SnapshotRowCount(c.Sheets.B), c.RowPairs, c.RedundantRows, c.MovedRows,
                   SnapshotRowLabel);
}

// The counts, pairs, one-sided lines, moved lines and label function must all belong to the same
// axis; several share a type with their row counterparts, so a mix-up would still compile.
AxisAlignment SnapshotBuilder::ColumnAlignment(const SheetComparison& c) {
  return BuildAxis(SnapshotColumnCount(c.Sheets.A), SnapshotColumnCount(c.Sheets.B), c.ColumnPairs, c.RedundantColumns,
                   c.MovedColumns, SnapshotColumnLabel);
}

// Of calls this without a limit, so the default given in the declaration decides how many lines a
// snapshot keeps.
std::vector<LineScoreView> SnapshotBuilder::RowScores(const SheetComparison& c, std::size_t limit) {
  return DifferingLineScores(c.RowScores, SnapshotRowLabel, limit);
}

std::vector<LineScoreView> SnapshotBuilder::ColumnScores(const SheetComparison& c, std::size_t limit) {
  return DifferingLineScores(c.ColumnScores, SnapshotColumnLabel, limit);
}

// The caller passes `state` and `renamed`, because they depend on the pair and not on the cell
// comparison alone. The result is filled by position, in the member order of SheetSnapshot.
SheetSnapshot SnapshotBuilder::Of(const std::optional<std::string>& nameA, const std::optional<std::string>& nameB,
                                  const SheetComparison& comparison, std::string state, bool renamed) {
  return {nameA,
          nameB,
          std::move(state),
          renamed,
          RowAlignment(comparison),
          ColumnAlignment(comparison),
          RowScores(comparison),
          ColumnScores(comparison)};
}

SheetSnapshot SnapshotBuilder::Pair(const SheetPairComparison& pair) {
  // The order matters: the marks are consulted only when the sheet exists on both sides.
  const std::string state = pair.IsOnlyA()                       ? "onlyA"
                            : pair.IsOnlyB()                     ? "onlyB"
                            : TwoWayMarks::Of(pair, false).Any() ? "changed"
                                                                 : "same";
  // Without a comparison there are no lines to describe; the names and the state are still
  // recorded, and `renamed` stays false.
  if (!pair.Comparison) return {pair.NameA, pair.NameB, state, false, EmptyAlignment(), EmptyAlignment(), {}, {}};
  // A pair matched under two names, such as "Sales" and "Sales 2", is marked as renamed whatever
  // its state.
  return Of(pair.NameA, pair.NameB, *pair.Comparison, state, pair.NameA != pair.NameB);
}

FileSnapshot SnapshotBuilder::File(const BookPairComparison& pair) {
  // An error outranks everything else: a pair that failed is "error" even when just one side has a
  // name.
  const std::string state = pair.Error                    ? "error"
                            : pair.NameA && !pair.NameB   ? "onlyA"
                            : !pair.NameA && pair.NameB   ? "onlyB"
                            : TwoWayMarks::Of(pair).Any() ? "changed"
                                                          : "same";
  std::vector<SheetSnapshot> sheets;
  // A pair without a comparison keeps an empty sheet list, so its state is all that tells why.
  if (pair.Comparison) {
    sheets.reserve(pair.Comparison->SheetPairs.size());
    for (const SheetPairComparison& sheet : pair.Comparison->SheetPairs) sheets.push_back(Pair(sheet));
  }
  return {pair.NameA, pair.NameB, state, pair.Error, std::move(sheets)};
}

// The recursion goes one folder level deeper through BuildTree and ends at a pair without a
// comparison, which gets an empty container.
FolderSnapshot SnapshotBuilder::Dir(const DirPairComparison& pair) {
  // Only the folder's own files decide its state; its subfolders carry their own.
  const std::string state = pair.IsOnlyA()                   ? "onlyA"
                            : pair.IsOnlyB()                 ? "onlyB"
                            : TwoWayMarks::OfRow(pair).Any() ? "changed"
                                                             : "same";
  // The contents of a one-sided folder are not captured.
  return {pair.NameA, pair.NameB, state, pair.Comparison ? BuildTree(*pair.Comparison) : ContainerSnapshot{}};
}

// One object, built on first use, serves all calls; callers get a const reference and copy it into
// their snapshot.
const AxisAlignment& SnapshotBuilder::EmptyAlignment() {
  static const AxisAlignment empty{};
  return empty;
}

// Gives a list of one, so a single sheet is stored in the same shape as a book. `renamed` is false
// here even when the two names differ.
std::vector<SheetSnapshot> SnapshotBuilder::BuildSheet(const SheetComparison& comparison,
                                                       const std::optional<std::string>& nameA,
                                                       const std::optional<std::string>& nameB) {
  const std::string state = TwoWayMarks::OfSheetComparison(comparison).Any() ? "changed" : "same";
  return {Of(nameA, nameB, comparison, state, false)};
}

// The snapshots keep the order of the book's sheet pairs.
std::vector<SheetSnapshot> SnapshotBuilder::BuildBook(const BookComparison& book) {
  std::vector<SheetSnapshot> sheets;
  sheets.reserve(book.SheetPairs.size());
  for (const SheetPairComparison& pair : book.SheetPairs) sheets.push_back(Pair(pair));
  return sheets;
}

// Fills the files only; `subfolders` stays empty, unlike in BuildTree.
ContainerSnapshot SnapshotBuilder::BuildFolder(const FolderComparison& folder) {
  ContainerSnapshot container;
  container.files.reserve(folder.BookPairs.size());
  for (const BookPairComparison& pair : folder.BookPairs) container.files.push_back(File(pair));
  return container;
}

ContainerSnapshot SnapshotBuilder::BuildTree(const TreeComparison& tree) {
  ContainerSnapshot container;
  container.files.reserve(tree.BookPairs.size());
  for (const BookPairComparison& pair : tree.BookPairs) container.files.push_back(File(pair));
  container.subfolders.reserve(tree.DirPairs.size());
  // Each subfolder brings its own nested container, so the snapshot has the same shape as the
  // compared tree.
  for (const DirPairComparison& pair : tree.DirPairs) container.subfolders.push_back(Dir(pair));
  return container;
}

}  // namespace Ruvex::UseCase
