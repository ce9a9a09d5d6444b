/*
 * Groups the cells of one sheet by row and again by column, so that the cells of a line form one
 * contiguous run. The constructor does this with three passes of a stable counting sort. Find then
 * takes the run of a row and searches it by column.
 */
#include "Ruvex.Core/Comparison/SheetGrid.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

namespace {
// Counting sort of cell positions by one coordinate, stable in the order given.
void Index(const std::vector<Model::Cell>& cells, const std::vector<std::uint32_t>& order, int lines, bool byRow,
           std::vector<std::uint32_t>& starts, std::vector<std::uint32_t>& out, std::vector<int>* nonEmpty) {
  auto lineOf = [&](std::uint32_t k) { return static_cast<std::size_t>(byRow ? cells[k].Row() : cells[k].Column()); };
  starts.assign(static_cast<std::size_t>(lines) + 1, 0);
  for (const std::uint32_t k : order) ++starts[lineOf(k) + 1];
  for (std::size_t l = 1; l < starts.size(); ++l) {
    // Must come before the addition: until then the slot holds the count of line l - 1 alone.
    if (nonEmpty && starts[l] > 0) nonEmpty->push_back(static_cast<int>(l - 1));
    starts[l] += starts[l - 1];
  }
  out.resize(order.size());
  // A moving copy of the starts: each cell takes the next free slot of its line, which keeps the
  // given order within the line.
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (const std::uint32_t k : order) out[next[lineOf(k)]++] = k;
}
}  // namespace

SheetGrid::SheetGrid(std::shared_ptr<const Model::Sheet> sheet) : sheet_(std::move(sheet)) {
  if (!sheet_) throw Common::ArgumentNullException("sheet");
  const auto& cells = sheet_->Cells();
  // Positions are stored as 32-bit numbers, which a longer list would overflow.
  if (cells.size() > std::numeric_limits<std::uint32_t>::max())
    throw Common::ArgumentOutOfRangeException("sheet", "Too many cells in one sheet.");
  int rows = 0, columns = 0;
  for (const auto& cell : cells) rows = std::max(rows, cell.Row() + 1), columns = std::max(columns, cell.Column() + 1);
  std::vector<std::uint32_t> order(cells.size());
  for (std::size_t k = 0; k < cells.size(); ++k) order[k] = static_cast<std::uint32_t>(k);

  // Bucketing by column and then, stably, by row yields rows sorted by column;
  // bucketing those by column yields columns sorted by row.
  std::vector<std::uint32_t> byColumnFirst;
  // Here columnStarts_ is only scratch space, which the third pass fills anew. The column indexes
  // are not collected yet, or they would be entered twice.
  Index(cells, order, columns, false, columnStarts_, byColumnFirst, nullptr);
  order = {};
  Index(cells, byColumnFirst, rows, true, rowStarts_, byRow_, &rowIndexes_);
  byColumnFirst = {};
  Index(cells, byRow_, columns, false, columnStarts_, byColumn_, &columnIndexes_);
}

const Model::Cell* SheetGrid::Find(int row, int column) const noexcept {
  const CellRange cells = Row(row);
  // When two cells share a position, the one earlier in the sheet's list is found, because the
  // sorting passes are stable.
  const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Model::Cell& cell, int c) { return cell.Column() < c; });
  return it != cells.end() && it->Column() == column ? &*it : nullptr;
}

}  // namespace Ruvex::Core::Comparison
