#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

namespace {
using GridPositions = Common::Platform::HugePageVector<std::uint32_t>;

// The positions 0 .. count - 1 in order, without storing them (cells read
// row by row are already in row order). Not std::views::iota, which clang
// cannot use with GCC 12's library.
struct AscendingPositions {
  struct Iterator {
    std::uint32_t k;
    std::uint32_t operator*() const noexcept { return k; }
    Iterator& operator++() noexcept { return ++k, *this; }
    bool operator!=(const Iterator& other) const noexcept { return k != other.k; }
  };
  std::uint32_t count;
  std::size_t size() const noexcept { return count; }
  Iterator begin() const noexcept { return {0}; }
  Iterator end() const noexcept { return {count}; }
};

// Counting sort of cell positions by one coordinate, stable in the order
// given; counts holds the number of cells of line l at l + 1.
template <class Order, class LineOf>
void IndexLines(const Order& order, LineOf lineOf, std::vector<std::uint32_t> counts,
                std::vector<std::uint32_t>& starts, GridPositions& out, std::vector<int>* nonEmpty) {
  starts = std::move(counts);
  for (std::size_t l = 1; l < starts.size(); ++l) {
    if (nonEmpty && starts[l] > 0) nonEmpty->push_back(static_cast<int>(l - 1));
    starts[l] += starts[l - 1];
  }
  out.resize(order.size());
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (const std::uint32_t k : order) out[next[lineOf(k)]++] = k;
}
}  // namespace

SheetGrid::SheetGrid(std::shared_ptr<const Model::Sheet> sheet) : sheet_(std::move(sheet)) {
  if (!sheet_) throw Common::ArgumentNullException("sheet");
  const auto& cells = sheet_->Cells();
  if (cells.size() >= std::numeric_limits<std::uint32_t>::max())
    throw Common::ArgumentOutOfRangeException("sheet", "Too many cells in one sheet.");
  // One pass counts the cells of every row and column (at l + 1, ready to be
  // summed into starts) and tells whether the cells come in row order, each
  // row in column order, as sheets usually list them.
  std::vector<std::uint32_t> rowCounts(1, 0), columnCounts(1, 0);
  bool rowMajor = true, distinct = true;
  int lastRow = -1, lastColumn = -1;
  for (const auto& cell : cells) {
    // The place read once: a count that grows might, for all the compiler
    // knows, change the cell, and every read of a place looks at its form.
    const int r = cell.Row(), c = cell.Column();
    const auto row = static_cast<std::size_t>(r), column = static_cast<std::size_t>(c);
    if (row + 1 >= rowCounts.size()) rowCounts.resize(row + 2, 0);
    if (column + 1 >= columnCounts.size()) columnCounts.resize(column + 2, 0);
    ++rowCounts[row + 1], ++columnCounts[column + 1];
    if (r == lastRow) {
      // The same row again: an earlier column breaks the order, the same one repeats a place.
      if (c < lastColumn) rowMajor = false;
      if (c == lastColumn) distinct = false;
    } else if (r < lastRow) {
      rowMajor = false;
    }
    lastRow = r, lastColumn = c;
  }
  auto rowOf = [&cells](std::uint32_t k) { return static_cast<std::size_t>(cells[k].Row()); };
  auto columnOf = [&cells](std::uint32_t k) { return static_cast<std::size_t>(cells[k].Column()); };

  if (rowMajor) {
    // Grouping by row keeps the order as it is: a row is a run of positions.
    rowsInOrder_ = true;
    rowStarts_ = std::move(rowCounts);
    for (std::size_t l = 1; l < rowStarts_.size(); ++l) {
      if (rowStarts_[l] > 0) rowIndexes_.push_back(static_cast<int>(l - 1));
      rowStarts_[l] += rowStarts_[l - 1];
    }
  } else {
    // Bucketing by column and then, stably, by row yields rows sorted by column.
    GridPositions order(cells.size()), byColumnFirst;
    for (std::size_t k = 0; k < cells.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
    std::vector<std::uint32_t> unused;
    IndexLines(order, columnOf, columnCounts, unused, byColumnFirst, nullptr);
    order = GridPositions();  // not `= {}`, which keeps the capacity
    IndexLines(byColumnFirst, rowOf, std::move(rowCounts), rowStarts_, byRow_, &rowIndexes_);
  }
  // Rows that all hold the same run of columns (a table without holes) need
  // no column index: column c's cells lie a row's width apart.
  if (rowsInOrder_ && distinct && !cells.empty()) {
    std::size_t first = 1;
    while (columnCounts[first] == 0) ++first;
    const std::size_t width = columnCounts.size() - first;
    // Distinct places, at most one per row and column: as many cells in each
    // column as there are rows means every row holds every column of the run.
    if (std::all_of(columnCounts.begin() + static_cast<std::ptrdiff_t>(first), columnCounts.end(),
                    [&](std::uint32_t count) { return count == rowIndexes_.size(); })) {
      rectangleColumn_ = static_cast<int>(first - 1);
      rectangleWidth_ = static_cast<int>(width);
      for (std::size_t c = first; c < columnCounts.size(); ++c) columnIndexes_.push_back(static_cast<int>(c - 1));
      return;
    }
  }
  // Bucketing the rows by column yields columns sorted by row.
  if (rowsInOrder_)
    IndexLines(AscendingPositions{static_cast<std::uint32_t>(cells.size())}, columnOf, std::move(columnCounts),
               columnStarts_, byColumn_, &columnIndexes_);
  else
    IndexLines(byRow_, columnOf, std::move(columnCounts), columnStarts_, byColumn_, &columnIndexes_);
}

const Model::Cell* SheetGrid::Find(int row, int column) const noexcept {
  const CellRange cells = Row(row);
  const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Model::Cell& cell, int c) { return cell.Column() < c; });
  return it != cells.end() && it->Column() == column ? &*it : nullptr;
}

}  // namespace Ruvex::Core::Comparison
