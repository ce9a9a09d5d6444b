#include "Ruvex.Core/Comparison/SheetGrid.h"

#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

namespace {
// Counting sort of the cells by one coordinate, stable in the other's order.
void Index(const std::vector<const Model::Cell*>& sortedAcross, int lines, bool byRow,
           std::vector<std::size_t>& starts, std::vector<const Model::Cell*>& out, std::vector<int>& nonEmpty) {
  starts.assign(static_cast<std::size_t>(lines) + 1, 0);
  for (const Model::Cell* cell : sortedAcross) ++starts[static_cast<std::size_t>(byRow ? cell->Row() : cell->Column()) + 1];
  for (std::size_t k = 1; k < starts.size(); ++k) {
    if (starts[k] > 0) nonEmpty.push_back(static_cast<int>(k - 1));
    starts[k] += starts[k - 1];
  }
  out.resize(sortedAcross.size());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (const Model::Cell* cell : sortedAcross) out[next[static_cast<std::size_t>(byRow ? cell->Row() : cell->Column())]++] = cell;
}
}  // namespace

SheetGrid::SheetGrid(std::shared_ptr<const Model::Sheet> sheet) : sheet_(std::move(sheet)) {
  if (!sheet_) throw Common::ArgumentNullException("sheet");
  const auto& cells = sheet_->Cells();
  int rows = 0, columns = 0;
  for (const auto& cell : cells) rows = std::max(rows, cell.Row() + 1), columns = std::max(columns, cell.Column() + 1);
  std::vector<const Model::Cell*> pointers;
  pointers.reserve(cells.size());
  for (const auto& cell : cells) pointers.push_back(&cell);

  // Sorting by column first and then bucketing by row (stable) yields rows
  // sorted by column; likewise for columns.
  std::vector<const Model::Cell*> sorted;
  std::vector<int> unused;
  Index(pointers, columns, false, columnStarts_, sorted, unused);
  Index(sorted, rows, true, rowStarts_, byRow_, rowIndexes_);
  Index(byRow_, columns, false, columnStarts_, byColumn_, columnIndexes_);
}

const Model::Cell* SheetGrid::Find(int row, int column) const noexcept {
  const CellSpan cells = Row(row);
  const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Model::Cell* cell, int c) { return cell->Column() < c; });
  return it != cells.end() && (*it)->Column() == column ? *it : nullptr;
}

}  // namespace Ruvex::Core::Comparison
