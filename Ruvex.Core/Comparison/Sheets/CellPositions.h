/*
 * Keeps positions in one sorted vector without duplicates, so that lookup is a binary search and
 * iteration runs in order.
 */
#pragma once
// A set of (row, column) positions, ordered by row then column.

#include <algorithm>
#include <utility>
#include <vector>

namespace Ruvex::Core::Comparison {

class CellPositions {
 public:
  using Position = std::pair<int, int>;

  CellPositions() = default;
  explicit CellPositions(std::vector<Position> positions) : positions_(std::move(positions)) {
    std::sort(positions_.begin(), positions_.end());
    // Removes only equal neighbours, hence the sort first: (2,1), (0,3), (2,1) becomes (0,3),
    // (2,1).
    positions_.erase(std::unique(positions_.begin(), positions_.end()), positions_.end());
  }

  bool empty() const noexcept { return positions_.empty(); }
  std::size_t size() const noexcept { return positions_.size(); }
  bool Contains(int row, int column) const noexcept {
    return std::binary_search(positions_.begin(), positions_.end(), Position{row, column});
  }
  auto begin() const noexcept { return positions_.begin(); }
  auto end() const noexcept { return positions_.end(); }

 private:
  // Strictly ascending, which Contains relies on; no method adds to it after construction.
  std::vector<Position> positions_;
};

}  // namespace Ruvex::Core::Comparison
