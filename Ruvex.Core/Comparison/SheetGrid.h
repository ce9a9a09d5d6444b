#pragma once
// A sheet indexed by position, row and column, built once per sheet and
// comparison and read-only afterwards. Rows and columns without cells have no
// entry; callers treat them as empty lines. The indexes hold pointers into the
// sheet's own cell list, so a grid costs a few bytes per cell.

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Comparison {

class SheetGrid {
 public:
  using CellSpan = std::span<const Model::Cell* const>;

  // Throws ArgumentNullException naming "sheet" for a null sheet.
  explicit SheetGrid(std::shared_ptr<const Model::Sheet> sheet);

  const std::shared_ptr<const Model::Sheet>& Sheet() const noexcept { return sheet_; }

  // The cell at (row, column), or null.
  const Model::Cell* Find(int row, int column) const noexcept;
  // The cells of a row sorted by column ascending (empty when it has none).
  CellSpan Row(int row) const noexcept { return Slice(rowStarts_, byRow_, row); }
  // The cells of a column sorted by row ascending.
  CellSpan Column(int column) const noexcept { return Slice(columnStarts_, byColumn_, column); }
  // Indexes of the rows (columns) that have at least one cell, ascending.
  const std::vector<int>& RowIndexes() const noexcept { return rowIndexes_; }
  const std::vector<int>& ColumnIndexes() const noexcept { return columnIndexes_; }
  // The position of a cell of this grid's sheet in the sheet's cell list.
  std::size_t IndexOf(const Model::Cell& cell) const noexcept {
    return static_cast<std::size_t>(&cell - sheet_->Cells().data());
  }

  // Groups items by one key and sorts every group by another key, ascending.
  template <class T, class GroupKey, class SortKey>
  static auto GroupSorted(const std::vector<T>& items, GroupKey groupKey, SortKey sortKey) {
    std::map<decltype(groupKey(items.front())), std::vector<T>> groups;
    for (const T& item : items) groups[groupKey(item)].push_back(item);
    for (auto& [key, group] : groups)
      std::stable_sort(group.begin(), group.end(),
                       [&](const T& x, const T& y) { return sortKey(x) < sortKey(y); });
    return groups;
  }

 private:
  static CellSpan Slice(const std::vector<std::size_t>& starts, const std::vector<const Model::Cell*>& cells,
                        int index) noexcept {
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= starts.size()) return {};
    const std::size_t from = starts[static_cast<std::size_t>(index)];
    return CellSpan(cells.data() + from, starts[static_cast<std::size_t>(index) + 1] - from);
  }

  std::shared_ptr<const Model::Sheet> sheet_;
  std::vector<std::size_t> rowStarts_, columnStarts_;          // line index -> first entry
  std::vector<const Model::Cell*> byRow_, byColumn_;           // cells grouped by line, sorted across
  std::vector<int> rowIndexes_, columnIndexes_;
};

}  // namespace Ruvex::Core::Comparison
