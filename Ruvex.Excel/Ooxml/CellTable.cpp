/*
 * Stores a sheet's cells in the order they arrive, with a parallel hasData_ flag for each, and
 * reports memory use to an optional guard. While keys arrive in ascending order the array is
 * sorted, so Find is a binary search and no index is needed. The first new cell out of order makes
 * Enter build an index; once it exists, lookups go through it and TryAppend refuses. A position
 * entered twice is merged into the held cell, not stored again.
 */
#include "Ruvex.Excel/Ooxml/CellTable.h"

#include <algorithm>

#include "Ruvex.Core/Common/HeapFootprint.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"

namespace Ruvex::Excel {

namespace {

// An index entry's node (key, place and link), and its share of the buckets
// the index grows.
constexpr std::uint64_t kIndexNode = Core::Common::HeapFootprint::Block(24) + 2 * sizeof(void*);

}  // namespace

void CellTable::Reserve(std::size_t n) {
  if (n <= cells_.capacity()) return;
  if (guard_) guard_->BeforeReserve(cells_, n);
  cells_.reserve(n);
  hasData_.reserve(n);
  // This has to follow reserve, which moves the cells to a new block.
  Formats::MemoryBudget::PreferHugePages(cells_.data(), cells_.capacity() * sizeof(Core::Model::Cell));
}

void CellTable::BuildIndex() {
  if (indexed_) return;
  // Charges the nodes for the cells already held, with eight to spare; Enter charges one more for
  // each cell it adds later.
  if (guard_) guard_->Add((hasData_.size() + 8) * kIndexNode);
  index_.reserve(cells_.size() * 2 + 16);
  for (std::size_t i = 0; i < hasData_.size(); ++i) index_.emplace(KeyOf(cells_[i]), i);
  indexed_ = true;
}

std::ptrdiff_t CellTable::Find(std::uint64_t key) const {
  if (indexed_) {
    auto it = index_.find(key);
    return it == index_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
  }
  const std::span<const Core::Model::Cell> entered = EnteredCells();
  auto it = std::lower_bound(entered.begin(), entered.end(), key,
                             [](const Core::Model::Cell& c, std::uint64_t k) { return KeyOf(c) < k; });
  return it != entered.end() && KeyOf(*it) == key ? it - entered.begin() : -1;
}

namespace {

Core::Model::Cell MakeReadCell(int row, int column, ContentText&& content, CellTable::OptText comment,
                               CellTable::OptText formula, CellTable::OptText strike, CellTable::OptText link,
                               CellTable::OptText tooltip) {
  if (content.Shared) {
    return Core::Model::Cell(row, column, std::move(content.Shared), std::move(comment), std::move(formula),
                             std::move(strike), std::move(link), std::move(tooltip));
  }
  return Core::Model::Cell(row, column, content.Text(), std::move(comment), std::move(formula), std::move(strike),
                           std::move(link), std::move(tooltip));
}

}  // namespace

void CellTable::Enter(int row, int column, ContentText content, OptText formula, OptText strike, bool hasData) {
  const std::uint64_t key = PositionKey(row, column);
  // The key must be strictly greater than the last one: an equal key is a repeated position and
  // has to reach the merge below.
  if (!indexed_ && (hasData_.empty() || key > KeyOf(cells_[hasData_.size() - 1]))) {
    Append(row, column, std::move(content), std::move(formula), std::move(strike), hasData);
    return;
  }
  const std::ptrdiff_t at = Find(key);
  if (at >= 0) {
    Core::Model::Cell& old = cells_[static_cast<std::size_t>(at)];
    // Read before the assignment, after which the old size is gone; the guard then gets the change
    // as an add and a release.
    const std::uint64_t held = old.HeapBytes();
    // New content replaces the old, while comment, link and tooltip are carried over. Formula and
    // strikes are replaced only if the new entry brings its own.
    old = MakeReadCell(row, column, std::move(content), old.Comment(), formula ? std::move(formula) : old.Formula(),
                       strike ? std::move(strike) : old.Strikes(), old.Link(), old.LinkTooltip());
    if (guard_) {
      guard_->Add(old.HeapBytes());
      guard_->Release(held);
    }
    // The flag is only ever raised here; a later entry without data doesn't clear it.
    if (hasData) hasData_[static_cast<std::size_t>(at)] = true;
    return;
  }
  // The index must be complete before the append breaks the sorted order that binary search relies
  // on.
  BuildIndex();
  if (guard_) guard_->Add(kIndexNode);
  // The current size is the slot Append is about to fill, so this line has to come first.
  index_.emplace(key, cells_.size());
  Append(row, column, std::move(content), std::move(formula), std::move(strike), hasData);
}

void CellTable::Append(int row, int column, ContentText&& content, OptText formula, OptText strike, bool hasData) {
  if (guard_) guard_->BeforeAppend(cells_);
  if (content.Shared) {
    cells_.emplace_back(row, column, std::move(content.Shared), std::nullopt, std::move(formula), std::move(strike));
  } else if (!formula && !strike) {
    cells_.emplace_back(row, column, content.Text(), texts_);
  } else {
    cells_.emplace_back(row, column, content.Text(), std::nullopt, std::move(formula), std::move(strike));
  }
  hasData_.push_back(hasData);
  if (guard_) guard_->Add(cells_.back().HeapBytes());
}

bool CellTable::TryAppend(int row, int column, ContentText&& content, OptText strike, bool hasData) {
  // On false, content hasn't been moved from, so the caller can still hand it to Enter.
  if (indexed_ || (!hasData_.empty() && PositionKey(row, column) <= KeyOf(cells_[hasData_.size() - 1]))) return false;
  Append(row, column, std::move(content), std::nullopt, std::move(strike), hasData);
  return true;
}

bool CellTable::TryAppend(Core::Model::Cell&& cell, bool hasData) {
  if (indexed_ || (!hasData_.empty() && KeyOf(cell) <= KeyOf(cells_[hasData_.size() - 1]))) return false;
  if (guard_) guard_->BeforeAppend(cells_);
  cells_.push_back(std::move(cell));
  hasData_.push_back(hasData);
  if (guard_) guard_->Add(cells_.back().HeapBytes());
  return true;
}

// A sheet without a dimension (or with a short one) would grow its cells by
// doubling, moving every cell each time onto freshly faulted pages. Once
// some thirty thousand cells are in, their share of the bytes read tells how
// many the whole part holds.
bool CellTable::ReserveByDensity(std::size_t cellsRead, std::uint64_t bytesRead, std::uint64_t partSize) {
  constexpr std::size_t kMeasuredCells = 1 << 15;
  if (cellsRead < kMeasuredCells || bytesRead == 0) return false;
  // With 32768 cells in the first 1,000,000 bytes of a 4,000,000-byte part, 131072 are expected;
  // the margin below makes that 148480.
  const double expected =
      static_cast<double>(cellsRead) * static_cast<double>(partSize) / static_cast<double>(bytesRead);
  // Caps the estimate at about one cell per twelve bytes of the part, and at 2^26 cells, in case
  // the start is unusually dense.
  const double ceiling = static_cast<double>(std::min<std::uint64_t>(partSize / 12 + 16, 1ull << 26));
  const auto n = static_cast<std::uint64_t>(std::min(expected * 1.125 + 1024, ceiling));
  if (n <= Capacity()) return true;
  const std::uint64_t bytes = (n - Size()) * (sizeof(Core::Model::Cell) + 8);
  if (bytes <= Formats::MemoryBudget::Room()) Reserve(static_cast<std::size_t>(n));
  // True means the estimate has been made, even if the budget had no room and nothing was
  // reserved; false means too little has been read so far.
  return true;
}

}  // namespace Ruvex::Excel
