/*
 * Checks how SnapshotBuilder condenses comparison results into states, labels and line ranges. The
 * comparisons are put together by hand, so a test sets just the fields it is about.
 * MatchedComparison gives a pair without differences, WithChangedCell adds one, and BookOf,
 * FilePair and TreeOf wrap such pairs into books, files and folders. Indices go in counted from
 * zero and come out as row numbers from 1 or as column letters.
 */
#include <gtest/gtest.h>

#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Model::Cell;
using Ruvex::Core::Model::Sheet;

namespace {

// A sheet whose extent is rows x columns (one cell in its far corner).
SheetPtr SheetOfSize(int rows, int columns) {
  std::vector<Cell> cells;
  // With either size 0 there is no cell to place, as its index would be -1, and the sheet stays
  // empty.
  if (rows > 0 && columns > 0) cells.emplace_back(rows - 1, columns - 1, "x");
  return std::make_shared<const Sheet>("S", std::move(cells), nullptr);
}

// A comparison of two sheets with every row and column matched in place.
SheetComparison MatchedComparison(int rows, int columns) {
  SheetComparison c;
  c.Sheets = {SheetOfSize(rows, columns), SheetOfSize(rows, columns)};
  std::vector<Correspondence> rowPairs, columnPairs;
  for (int i = 0; i < rows; ++i) rowPairs.push_back(Correspondence::Matched(i, i));
  for (int i = 0; i < columns; ++i) columnPairs.push_back(Correspondence::Matched(i, i));
  c.RowPairs = SharedRuns<Correspondence>(rowPairs);
  c.ColumnPairs = SharedRuns<Correspondence>(columnPairs);
  return c;
}

SheetComparison::Ptr SharedSheetComparison(SheetComparison c) {
  return std::make_shared<const SheetComparison>(std::move(c));
}

// Works on its own copy and leaves the row and column pairs matched, so the differing cell is the
// only reason for the state "changed".
SheetComparison WithChangedCell(SheetComparison c) {
  c.DiffCells = SharedList<CellPair>({CellPair{Cell(0, 0, "1"), Cell(0, 0, "2")}});
  return c;
}

BookComparison::Ptr BookOf(std::vector<SheetPairComparison> pairs) {
  auto book = std::make_shared<BookComparison>();
  book->SheetPairs = SharedList<SheetPairComparison>(std::move(pairs));
  return book;
}

// Both sides get the same name, so the pair is neither one-sided nor renamed and its state comes
// from the book.
BookPairComparison FilePair(const char* name, BookComparison::Ptr book) {
  BookPairComparison pair;
  pair.NameA = name;
  pair.NameB = name;
  pair.Comparison = std::move(book);
  return pair;
}

std::shared_ptr<const TreeComparison> TreeOf(std::vector<BookPairComparison> files,
                                             std::vector<DirPairComparison> dirs) {
  auto tree = std::make_shared<TreeComparison>();
  tree->BookPairs = SharedList<BookPairComparison>(std::move(files));
  tree->DirPairs = SharedList<DirPairComparison>(std::move(dirs));
  return tree;
}

// What a sheet on one side only is expected to have on both axes: zero counts and empty lists.
const AxisAlignment kNoLines{0, 0, 0, {}, {}, {}};

}  // namespace

TEST(SnapshotBuilder, SingleSheetIsNeverRenamed) {
  // The names differ, yet the state stays "same" and renamed stays false. The names are only
  // carried over into the snapshot.
  const auto same = SnapshotBuilder::BuildSheet(MatchedComparison(2, 2), "Plan", "Plan (2)");
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].state, "same");
  EXPECT_FALSE(same[0].renamed);
  EXPECT_EQ(same[0].nameA, "Plan");
  EXPECT_EQ(same[0].nameB, "Plan (2)");
  // Two lines in A, two in B and two matched, with nothing moved or one-sided.
  EXPECT_EQ(same[0].rows, (AxisAlignment{2, 2, 2, {}, {}, {}}));
  EXPECT_EQ(SnapshotBuilder::BuildSheet(WithChangedCell(MatchedComparison(2, 2)), "A", "B")[0].state, "changed");
}

TEST(SnapshotBuilder, BookPairsTakeTheirStateAndRenaming) {
  // The names differ by one trailing space. That counts as a renaming, and renaming alone makes
  // the state "changed" although all cells match.
  SheetPairComparison renamed{"Sheet", "Sheet ", SharedSheetComparison(MatchedComparison(1, 1))};
  SheetPairComparison changed{"Data", "Data", SharedSheetComparison(WithChangedCell(MatchedComparison(1, 1)))};
  SheetPairComparison onlyA{"Old", std::nullopt, nullptr};
  SheetPairComparison onlyB{std::nullopt, "New", nullptr};
  // Both names but no comparison: the result is "same" and not renamed, even though X and Y
  // differ.
  SheetPairComparison uncompared{"X", "Y", nullptr};
  const auto sheets = SnapshotBuilder::BuildBook(*BookOf({renamed, changed, onlyA, onlyB, uncompared}));
  ASSERT_EQ(sheets.size(), 5u);
  EXPECT_EQ(sheets[0].state, "changed");
  EXPECT_TRUE(sheets[0].renamed);
  EXPECT_EQ(sheets[1].state, "changed");
  EXPECT_FALSE(sheets[1].renamed);
  EXPECT_EQ((SheetSnapshot{"Old", std::nullopt, "onlyA", false, kNoLines, kNoLines, {}, {}}), sheets[2]);
  EXPECT_EQ((SheetSnapshot{std::nullopt, "New", "onlyB", false, kNoLines, kNoLines, {}, {}}), sheets[3]);
  EXPECT_EQ(sheets[4].state, "same");
  EXPECT_FALSE(sheets[4].renamed);
  EXPECT_TRUE(SnapshotBuilder::BuildBook(*BookOf({})).empty());
}

TEST(SnapshotBuilder, ScoresKeepDifferingPairsWorstFirst) {
  SheetComparison c = MatchedComparison(4, 4);
  // Each entry is the line in A, the line in B, the equal cells and the differing cells. The third
  // has no differing cell and is dropped. The others come out as 0 of 3 equal, then 5 of 6 and 10
  // of 12, an equal share that stays in row order.
  c.RowScores = SharedRuns<LineMatchQuality>({{0, 0, 5, 1}, {1, 1, 0, 3}, {2, 2, 4, 0}, {3, 3, 10, 2}});
  // Columns 0 and 1 give the labels A and B. The second and third entries have no differing cells
  // and are left out, even the one where both counts are 0.
  c.ColumnScores = SharedRuns<LineMatchQuality>({{0, 1, 1, 1}, {25, 26, 3, 0}, {701, 702, 0, 0}, {2, 2, 3, 1}});
  const SheetSnapshot snapshot = SnapshotBuilder::BuildSheet(c, "S", "S")[0];
  EXPECT_EQ(snapshot.rowScores, (std::vector<LineScoreView>{{"2", "2", 0, 3}, {"1", "1", 5, 1}, {"4", "4", 10, 2}}));
  EXPECT_EQ(snapshot.columnScores, (std::vector<LineScoreView>{{"A", "B", 1, 1}, {"C", "C", 3, 1}}));
}

TEST(SnapshotBuilder, AxesNameMovedAndOneSidedLinesByLabels) {
  SheetComparison c;
  c.Sheets = {SheetOfSize(11, 11), SheetOfSize(12, 12)};
  c.RowPairs = SharedRuns<Correspondence>({Correspondence::Matched(0, 0), Correspondence::OnlyA(4),
                                           Correspondence::OnlyB(9), Correspondence::Matched(5, 5)});
  c.ColumnPairs = c.RowPairs;
  c.MovedRows = SharedList<LineMatchQuality>({{4, 9, 3, 0}});
  c.MovedColumns = c.MovedRows;
  // Neighbouring indices join into ranges: 2, 3 become "3-4" and 7 to 10 become "8-11", while a
  // lone 1 becomes "2".
  c.RedundantRows = {SharedRuns<int>({2, 3, 7, 8, 9, 10}), SharedRuns<int>({1})};
  // Index 4 is listed here although it also moved, and it stays in the range "C-E": moved lines
  // are not taken out of the one-sided ones.
  c.RedundantColumns = {SharedRuns<int>({2, 3, 4, 7, 9, 10}), SharedRuns<int>({})};
  const SheetSnapshot snapshot = SnapshotBuilder::BuildSheet(c, "S", "S")[0];
  EXPECT_EQ(snapshot.rows, (AxisAlignment{11, 12, 2, {{"5", "10"}}, {"3-4", "8-11"}, {"2"}}));
  EXPECT_EQ(snapshot.columns, (AxisAlignment{11, 12, 2, {{"E", "J"}}, {"C-E", "H", "J-K"}, {}}));
  // No differing cell was set, so moved and one-sided lines are enough for "changed".
  EXPECT_EQ(snapshot.state, "changed");
}

TEST(SnapshotBuilder, EmptySideHasNoLines) {
  SheetComparison c;
  // The second sheet has no cells, so B counts 0 lines, nothing matches, and rows 0 to 9 of A form
  // the single range "1-10".
  c.Sheets = {SheetOfSize(10, 1), SheetOfSize(0, 0)};
  std::vector<Correspondence> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(Correspondence::OnlyA(i));
  c.RowPairs = SharedRuns<Correspondence>(rows);
  c.RedundantRows = {SharedRuns<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), SharedRuns<int>({})};
  EXPECT_EQ(SnapshotBuilder::BuildSheet(c, "S", "S")[0].rows, (AxisAlignment{10, 0, 0, {}, {"1-10"}, {}}));
}

TEST(SnapshotBuilder, FolderComparisonsListTheirFilesOnly) {
  // This file has a name on both sides but an error in place of a comparison; the state becomes
  // "error" and the message is passed on.
  BookPairComparison unreadable;
  unreadable.NameA = "bad.xlsx";
  unreadable.NameB = "bad.xlsx";
  unreadable.Error = "bad.xlsx: 読めません";
  BookPairComparison onlyB;
  onlyB.NameB = "new.xlsx";
  FolderComparison folder;
  folder.BookPairs = SharedList<BookPairComparison>(
      {unreadable, onlyB, FilePair("a.xlsx", BookOf({{"S", "S", SharedSheetComparison(MatchedComparison(1, 1))}})),
       FilePair("b.xlsx", BookOf({{"S", "S", SharedSheetComparison(WithChangedCell(MatchedComparison(1, 1)))}}))});
  // The files keep the order in which they were given; they are not sorted by name or state.
  const ContainerSnapshot container = SnapshotBuilder::BuildFolder(folder);
  ASSERT_EQ(container.files.size(), 4u);
  EXPECT_EQ(container.files[0], (FileSnapshot{"bad.xlsx", "bad.xlsx", "error", "bad.xlsx: 読めません", {}}));
  EXPECT_EQ(container.files[1], (FileSnapshot{std::nullopt, "new.xlsx", "onlyB", std::nullopt, {}}));
  EXPECT_EQ(container.files[2].state, "same");
  ASSERT_EQ(container.files[2].sheets.size(), 1u);
  EXPECT_EQ(container.files[3].state, "changed");
  EXPECT_TRUE(container.subfolders.empty());
  EXPECT_EQ(SnapshotBuilder::BuildFolder(FolderComparison{}), ContainerSnapshot{});
}

TEST(SnapshotBuilder, TreeFoldersTakeTheStateOfTheirOwnFiles) {
  const auto changedBook = BookOf({{"S", "S", SharedSheetComparison(WithChangedCell(MatchedComparison(1, 1)))}});
  // y directly holds a changed file, so y is "changed". x below holds only y and no file of its
  // own, so it stays "same" and the change shows one level down.
  DirPairComparison y{"y", "y", TreeOf({FilePair("c.xlsx", changedBook)}, {}), nullptr, std::nullopt, {}};
  DirPairComparison x{"x", "x", TreeOf({}, {y}), nullptr, std::nullopt, {}};
  // The contents of this one-sided folder sit in the fourth field, not the third. The snapshot
  // lists the folder as "onlyB" with an empty node, so d.xlsx does not appear.
  DirPairComparison onlyB{std::nullopt, "new", nullptr, TreeOf({FilePair("d.xlsx", changedBook)}, {}),
                          std::nullopt, {}};
  const ContainerSnapshot container = SnapshotBuilder::BuildTree(*TreeOf({}, {x, onlyB}));
  ASSERT_EQ(container.subfolders.size(), 2u);
  const FolderSnapshot& xs = container.subfolders[0];
  EXPECT_EQ(xs.state, "same");
  ASSERT_EQ(xs.node.subfolders.size(), 1u);
  EXPECT_EQ(xs.node.subfolders[0].state, "changed");
  EXPECT_EQ(xs.node.subfolders[0].node.files[0].state, "changed");
  EXPECT_EQ(container.subfolders[1], (FolderSnapshot{std::nullopt, "new", "onlyB", ContainerSnapshot{}}));
}
