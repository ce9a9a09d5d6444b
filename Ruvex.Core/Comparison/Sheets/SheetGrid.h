#pragma once
// A sheet indexed by position, row and column, built once per sheet and
// comparison and read-only afterwards. Rows and columns without cells have no
// entry; callers treat them as empty lines. The indexes hold 32-bit positions
// in the sheet's own cell list, so a grid costs 8 bytes per cell.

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

// The cells of one row or column, in order across the line.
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
    iterator(const Model::Cell* cells, const std::uint32_t* at) : cells_(cells), at_(at) {}
    reference operator*() const { return cells_[*at_]; }
    pointer operator->() const { return cells_ + *at_; }
    reference operator[](difference_type k) const { return cells_[at_[k]]; }
    iterator& operator++() { return ++at_, *this; }
    iterator operator++(int) { return iterator(cells_, at_++); }
    iterator& operator--() { return --at_, *this; }
    iterator operator--(int) { return iterator(cells_, at_--); }
    iterator& operator+=(difference_type k) { return at_ += k, *this; }
    iterator& operator-=(difference_type k) { return at_ -= k, *this; }
    friend iterator operator+(iterator it, difference_type k) { return it += k; }
    friend iterator operator+(difference_type k, iterator it) { return it += k; }
    friend iterator operator-(iterator it, difference_type k) { return it -= k; }
    friend difference_type operator-(const iterator& x, const iterator& y) { return x.at_ - y.at_; }
    friend bool operator==(const iterator& x, const iterator& y) { return x.at_ == y.at_; }
    friend auto operator<=>(const iterator& x, const iterator& y) { return x.at_ <=> y.at_; }

   private:
    const Model::Cell* cells_ = nullptr;
    const std::uint32_t* at_ = nullptr;
  };

  CellRange() = default;
  CellRange(const Model::Cell* cells, const std::uint32_t* first, std::size_t size)
      : cells_(cells), first_(first), size_(size) {}
  iterator begin() const { return iterator(cells_, first_); }
  iterator end() const { return iterator(cells_, first_ + size_); }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const Model::Cell& operator[](std::size_t k) const { return cells_[first_[k]]; }
  const Model::Cell& front() const { return cells_[first_[0]]; }
  const Model::Cell& back() const { return cells_[first_[size_ - 1]]; }
  // Positions of the cells in the sheet's cell list.
  const std::uint32_t* Indexes() const noexcept { return first_; }

 private:
  const Model::Cell* cells_ = nullptr;
  const std::uint32_t* first_ = nullptr;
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
  CellRange Row(int row) const noexcept { return Slice(rowStarts_, byRow_, row); }
  // The cells of a column sorted by row ascending.
  CellRange Column(int column) const noexcept { return Slice(columnStarts_, byColumn_, column); }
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
  std::vector<int> rowIndexes_, columnIndexes_;
};

}  // namespace Ruvex::Core::Comparison
