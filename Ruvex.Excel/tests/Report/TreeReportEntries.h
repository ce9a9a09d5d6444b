/*
 * Supplies ready-made report entries, so that the builder and the stream can be tested on the same
 * input without comparing real files. The paths are plain strings put together from names and ids;
 * nothing is created on disk.
 */
#pragma once
// Index entries of the tree report tests: folders and files with made-up
// output and source paths, and a book comparison whose one sheet differs.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Excel/Report/TreeReportBuilder.h"

namespace Ruvex::Excel::Report::Testing {

using OptText = std::optional<std::string>;

// Both sheets are made without cells; the difference exists just as one pair in DiffCells, "1"
// against "2" at position 0, 0. Tests can therefore have a differing book without running a
// comparison.
inline Core::Comparison::BookComparison::Ptr DifferingBook(const std::string& sheet) {
  using namespace Core::Comparison;
  auto sc = std::make_shared<SheetComparison>();
  const auto empty = std::make_shared<const std::vector<Core::Model::SheetObject>>();
  sc->Sheets = {std::make_shared<Core::Model::Sheet>(sheet, std::vector<Core::Model::Cell>{}, empty),
                std::make_shared<Core::Model::Sheet>(sheet, std::vector<Core::Model::Cell>{}, empty)};
  sc->DiffCells = SharedList<CellPair>({{Core::Model::Cell(0, 0, "1"), Core::Model::Cell(0, 0, "2")}});
  auto book = std::make_shared<BookComparison>();
  book->SheetPairs = SharedList<SheetPairComparison>({{sheet, sheet, sc}});
  return book;
}

// The output path carries the folder mark: side A of "sub" with id 2 gives /out/A/【A2】sub. A
// missing name leaves that side's path empty.
inline TreeReportEntry FolderEntry(int depth, OptText a, OptText b, std::string dirId, OptText error = std::nullopt) {
  const OptText outA = a ? OptText("/out/A/【A" + dirId + "】" + *a) : std::nullopt;
  const OptText outB = b ? OptText("/out/B/【B" + dirId + "】" + *b) : std::nullopt;
  // Follows from which names are present. Two different names still count as Same, and without any
  // name the result is OnlyB.
  const auto diff = a && b ? TreeReportDiff::Same : a ? TreeReportDiff::OnlyA : TreeReportDiff::OnlyB;
  return {.Depth = depth,
          .Kind = TreeReportEntryKind::Folder,
          .NameA = a,
          .NameB = b,
          .Diff = diff,
          .DirId = dirId,
          .OutputA = outA,
          .OutputB = outB,
          .Error = std::move(error)};
}

// Takes the result from the caller and does not check it against the names, so a one-sided entry
// needs both the missing name and the matching OnlyA or OnlyB.
inline TreeReportEntry FileEntry(int depth, OptText a, OptText b, TreeReportDiff diff, std::string dirId, int no,
                                 Core::Comparison::BookComparison::Ptr pair = nullptr, OptText error = std::nullopt) {
  // Depth and folder do not enter the path: a file two levels down still gets /out/A/ and its
  // name.
  const OptText outA = a ? OptText("/out/A/" + *a) : std::nullopt;
  const OptText outB = b ? OptText("/out/B/" + *b) : std::nullopt;
  return {.Depth = depth,
          .Kind = TreeReportEntryKind::File,
          .NameA = a,
          .NameB = b,
          .Diff = diff,
          .DirId = dirId,
          .FileNo = no,
          .OutputA = outA,
          .OutputB = outB,
          .Error = std::move(error),
          .PairComparison = std::move(pair),
          .SrcA = a ? OptText("/src/a/" + *a) : std::nullopt,
          .SrcB = b ? OptText("/src/b/" + *b) : std::nullopt};
}

}  // namespace Ruvex::Excel::Report::Testing
