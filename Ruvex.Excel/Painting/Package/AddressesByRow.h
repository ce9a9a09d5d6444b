#pragma once
// A plan's set of cell addresses by the position each text parses to: rows
// ascending, each row's columns ascending with their texts as written. The
// painters walk a sheet in row order and confirm a cell against its row's few
// entries instead of hashing its address into the set: at a million rows the
// set's nodes no longer fit the caches, while these arrays are read in order.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Painting/Planning/PaintCollections.h"

namespace Ruvex::Excel {

class AddressesByRow {
 public:
  // The entries of one row; empty for a row the set has no address in.
  class Cells {
   public:
    bool empty() const noexcept { return first_ == last_; }
    // Ascending; a column comes twice when two texts parse to it.
    std::span<const int> Columns() const noexcept;
    // Whether `set` (the set the index was made from) holds `address`, the
    // text of a cell of this row and of `column`. Addresses compare as
    // written; the position only rules most cells out cheaply: a column no
    // text parses to rules the cell out, one of the column's texts confirms
    // it, and only a cell written in another form is looked up in the set.
    // Inline: most cells of a sheet are in rows without entries.
    bool Holds(int column, std::string_view address, const TextSet& set) const {
      return !empty() && HoldsHere(column, address, set);
    }

   private:
    friend class AddressesByRow;
    bool HoldsHere(int column, std::string_view address, const TextSet& set) const;
    const AddressesByRow* owner_ = nullptr;
    std::size_t first_ = 0;
    std::size_t last_ = 0;
  };

  AddressesByRow() = default;
  // Texts that do not read as an address are left out.
  explicit AddressesByRow(const TextSet& addresses);

  // Rows that hold an address, ascending.
  const std::vector<int>& Rows() const noexcept { return rows_; }
  // The entries of `row`. `hint` is the caller's place in Rows(): kept
  // between calls, rows asked in ascending order are found without a search.
  Cells Find(int row, std::size_t& hint) const noexcept;

 private:
  std::vector<int> rows_;
  std::vector<std::size_t> rowStart_;  // one past the rows: entries of rows_[i] are [rowStart_[i], rowStart_[i + 1])
  std::vector<int> columns_;
  std::vector<std::size_t> textStart_;  // one past the entries, into texts_
  std::string texts_;
};

}  // namespace Ruvex::Excel
