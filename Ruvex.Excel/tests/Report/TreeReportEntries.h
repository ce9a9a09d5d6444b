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

inline TreeReportEntry FolderEntry(int depth, OptText a, OptText b, std::string dirId, OptText error = std::nullopt) {
  const OptText outA = a ? OptText("/out/A/【A" + dirId + "】" + *a) : std::nullopt;
  const OptText outB = b ? OptText("/out/B/【B" + dirId + "】" + *b) : std::nullopt;
  const auto diff = a && b ? TreeReportDiff::Same : a ? TreeReportDiff::OnlyA : TreeReportDiff::OnlyB;
  return TreeReportEntry(depth, TreeReportEntryKind::Folder, a, b, diff, dirId, 0, outA, outB, std::move(error),
                         nullptr, std::nullopt, std::nullopt);
}

inline TreeReportEntry FileEntry(int depth, OptText a, OptText b, TreeReportDiff diff, std::string dirId, int no,
                                 Core::Comparison::BookComparison::Ptr pair = nullptr, OptText error = std::nullopt) {
  const OptText outA = a ? OptText("/out/A/" + *a) : std::nullopt;
  const OptText outB = b ? OptText("/out/B/" + *b) : std::nullopt;
  return TreeReportEntry(depth, TreeReportEntryKind::File, a, b, diff, dirId, no, outA, outB, std::move(error),
                         std::move(pair), a ? OptText("/src/a/" + *a) : std::nullopt,
                         b ? OptText("/src/b/" + *b) : std::nullopt);
}

}  // namespace Ruvex::Excel::Report::Testing
