#pragma once
// A sheet indexed by position, row and column, built once per sheet and
// comparison and read-only afterwards. Rows and columns without cells have no
// entry; callers treat them as empty lines. The indexes hold 32-bit positions
// in the sheet's own cell list, so a grid costs 8 bytes per cell, 4 where the
// cells come row by row, and none where they also fill a rectangle of columns.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "Ruvex.Core/Common/Platform/HugePageAllocator.h"
#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Comparison {

// The cells of one row or column, in order across the line: a list of
// positions in the sheet's cell list, or (for the rows of a sheet whose cells
// come row by row, and the columns of one whose rows all hold the same run of
// columns) positions a fixed step apart, which cost no list at all.
class CellRange {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Model::Cell;
    using difference_type = std::ptrdiff_t;
    using pointer = const Model::Cell*;
    using reference = const Model::Cell&;

    iterator() = default;
    iterator(const Model::Cell* cells, const std::uint32_t* at, difference_type step, difference_type k)
        : cells_(cells), at_(at), step_(step), k_(k) {}
    reference operator*() const { return (*this)[0]; }
    pointer operator->() const { return &(*this)[0]; }
    reference operator[](difference_type k) const { return at_ ? cells_[at_[k_ + k]] : cells_[(k_ + k) * step_]; }
    iterator& operator++() { return ++k_, *this; }
    iterator operator++(int) { return iterator(cells_, at_, step_, k_++); }
    iterator& operator--() { return --k_, *this; }
    iterator operator--(int) { return iterator(cells_, at_, step_, k_--); }
    iterator& operator+=(difference_type k) { return k_ += k, *this; }
    iterator& operator-=(difference_type k) { return k_ -= k, *this; }
    friend iterator operator+(iterator it, difference_type k) { return it += k; }
    friend iterator operator+(difference_type k, iterator it) { return it += k; }
    friend iterator operator-(iterator it, difference_type k) { return it -= k; }
    friend difference_type operator-(const iterator& x, const iterator& y) { return x.k_ - y.k_; }
    friend bool operator==(const iterator& x, const iterator& y) { return x.k_ == y.k_; }
    friend auto operator<=>(const iterator& x, const iterator& y) { return x.k_ <=> y.k_; }

   private:
    const Model::Cell* cells_ = nullptr;  // the sheet's cells, or the run's first cell
    const std::uint32_t* at_ = nullptr;   // the positions, or null for a run
    difference_type step_ = 1;            // of a run
    difference_type k_ = 0;
  };

  CellRange() = default;
  // The cells at positions first[0 .. size).
  CellRange(const Model::Cell* cells, const std::uint32_t* first, std::size_t size)
      : cells_(cells), at_(first), size_(size) {}
  // The cells at positions first, first + step, ... (size of them).
  CellRange(const Model::Cell* cells, std::uint32_t first, std::size_t size, std::uint32_t step = 1)
      : cells_(cells + first), first_(first), step_(step), size_(size) {}
  iterator begin() const { return iterator(cells_, at_, step_, 0); }
  iterator end() const { return iterator(cells_, at_, step_, static_cast<std::ptrdiff_t>(size_)); }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const Model::Cell& operator[](std::size_t k) const { return at_ ? cells_[at_[k]] : cells_[k * step_]; }
  const Model::Cell& front() const { return (*this)[0]; }
  const Model::Cell& back() const { return (*this)[size_ - 1]; }
  // The position of cell k in the sheet's cell list.
  std::uint32_t Index(std::size_t k) const noexcept {
    return at_ ? at_[k] : first_ + static_cast<std::uint32_t>(k) * step_;
  }

 private:
  const Model::Cell* cells_ = nullptr;
  const std::uint32_t* at_ = nullptr;
  std::uint32_t first_ = 0;
  std::uint32_t step_ = 1;
  std::size_t size_ = 0;
};

class SheetGrid {
 public:
  // Throws ArgumentNullException naming "sheet" for a null sheet.
  explicit SheetGrid(std::shared_ptr<const Model::Sheet> sheet);

  const std::shared_ptr<const Model::Sheet>& Sheet() const noexcept { return sheet_; }

  // The cell at (row, column), or null.
  const Model::Cell* Find(int row, int column) const noexcept;
  // The cells of a row sorted by column ascending (empty when it has none).
  CellRange Row(int row) const noexcept {
    if (!rowsInOrder_) return Slice(rowStarts_, byRow_, row);
    if (row < 0 || static_cast<std::size_t>(row) + 1 >= rowStarts_.size()) return {};
    const std::uint32_t from = rowStarts_[static_cast<std::size_t>(row)];
    return CellRange(sheet_->Cells().data(), from, rowStarts_[static_cast<std::size_t>(row) + 1] - from);
  }
  // The cells of a column sorted by row ascending.
  CellRange Column(int column) const noexcept {
    if (rectangleWidth_ == 0) return Slice(columnStarts_, byColumn_, column);
    if (column < rectangleColumn_ || column - rectangleColumn_ >= rectangleWidth_) return {};
    return CellRange(sheet_->Cells().data(), static_cast<std::uint32_t>(column - rectangleColumn_), rowIndexes_.size(),
                     static_cast<std::uint32_t>(rectangleWidth_));
  }
  // Whether the k-th cell of every column lies in row RowIndexes()[k], so
  // that a walk down a column need not read the cells to know their rows.
  bool ColumnsFillRows() const noexcept { return rectangleWidth_ != 0; }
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
      std::stable_sort(group.begin(), group.end(), [&](const T& x, const T& y) { return sortKey(x) < sortKey(y); });
    return groups;
  }

 private:
  using Positions = Common::Platform::HugePageVector<std::uint32_t>;
  CellRange Slice(const std::vector<std::uint32_t>& starts, const Positions& cells, int index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= starts.size()) return {};
    const std::uint32_t from = starts[static_cast<std::size_t>(index)];
    return CellRange(sheet_->Cells().data(), cells.data() + from, starts[static_cast<std::size_t>(index) + 1] - from);
  }

  std::shared_ptr<const Model::Sheet> sheet_;
  std::vector<std::uint32_t> rowStarts_, columnStarts_;  // line index -> first entry
  Positions byRow_, byColumn_;                           // cell positions grouped by line, sorted across
  bool rowsInOrder_ = false;  // the cells come row by row: byRow_ is left empty, a row is a run
  // Every row with cells holds exactly the columns rectangleColumn_ ..
  // rectangleColumn_ + rectangleWidth_ - 1, in order: a column is a run with
  // that step, and byColumn_ and columnStarts_ are left empty. 0: no such rectangle.
  int rectangleColumn_ = 0, rectangleWidth_ = 0;
  std::vector<int> rowIndexes_, columnIndexes_;
};

}  // namespace Ruvex::Core::Comparison
