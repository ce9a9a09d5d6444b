/*
 * Packs a set of cell addresses into flat arrays sorted by row, column and text. The constructor
 * builds them once; Find turns a row into a slice of entries, and the slice confirms single cells.
 * A slice points back to its index, which must outlive it and stay in place.
 */
#include "Ruvex.Excel/Painting/Package/AddressesByRow.h"

#include <algorithm>
#include <tuple>

#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Excel {

AddressesByRow::AddressesByRow(const TextSet& addresses) {
  struct Entry {
    int Row;
    int Column;
    const std::string* Text;
  };
  std::vector<Entry> entries;
  entries.reserve(addresses.size());
  std::size_t length = 0;
  for (const std::string& address : addresses) {
    Core::Model::A1::Position p;
    if (!Core::Model::A1::TryParse(address, p)) continue;
    entries.push_back(Entry{p.first, p.second, &address});
    length += address.size();
  }
  // The texts of one position in their own order, so that the layout does not
  // depend on the set's.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.Row, a.Column, *a.Text) < std::tie(b.Row, b.Column, *b.Text);
  });
  columns_.reserve(entries.size());
  textStart_.reserve(entries.size() + 1);
  texts_.reserve(length);
  // A1, C1 and B3 give two rows, rowStart_ 0, 2, 3, textStart_ 0, 2, 4, 6 and the text "A1C1B3".
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || entries[i].Row != entries[i - 1].Row) {
      rows_.push_back(entries[i].Row);
      rowStart_.push_back(i);
    }
    columns_.push_back(entries[i].Column);
    textStart_.push_back(texts_.size());
    texts_ += *entries[i].Text;
  }
  // These closing entries let the last row and the last text find their end by the same i + 1
  // lookup as the others.
  rowStart_.push_back(entries.size());
  textStart_.push_back(texts_.size());
}

AddressesByRow::Cells AddressesByRow::Find(int row, std::size_t& hint) const noexcept {
  auto at = [&](std::size_t i) { return i < rows_.size() && rows_[i] == row; };
  std::size_t i = hint;
  // Tries the hinted row, then the next, and only then searches. A row without entries leaves the
  // hint unchanged.
  if (!at(i)) {
    if (at(i + 1)) {
      ++i;
    } else {
      i = static_cast<std::size_t>(std::lower_bound(rows_.begin(), rows_.end(), row) - rows_.begin());
      if (!at(i)) return Cells{};
    }
  }
  hint = i;
  Cells cells;
  cells.owner_ = this;
  cells.first_ = rowStart_[i];
  cells.last_ = rowStart_[i + 1];
  return cells;
}

std::span<const int> AddressesByRow::Cells::Columns() const noexcept {
  // An empty slice may have no owner, so this test must come first.
  if (empty()) return {};
  return std::span<const int>(owner_->columns_).subspan(first_, last_ - first_);
}

bool AddressesByRow::Cells::HoldsHere(int column, std::string_view address, const TextSet& set) const {
  const std::span<const int> columns = Columns();
  auto it = std::lower_bound(columns.begin(), columns.end(), column);
  if (it == columns.end() || *it != column) return false;
  // Several texts can share the column, so its whole run is compared.
  for (std::size_t k = first_ + static_cast<std::size_t>(it - columns.begin());
       k < last_ && owner_->columns_[k] == column; ++k) {
    const std::size_t start = owner_->textStart_[k];
    if (std::string_view(owner_->texts_).substr(start, owner_->textStart_[k + 1] - start) == address) return true;
  }
  // Written otherwise than the texts of its position; it may still be one of
  // the set's texts that reads as another position.
  return set->contains(address);
}

}  // namespace Ruvex::Excel
