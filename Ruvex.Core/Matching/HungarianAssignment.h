#pragma once
// Minimum-cost assignment of every row of a cost matrix to a distinct column
// (rows <= columns), by the Hungarian method with row and column potentials:
// rows are added one at a time, each by a shortest augmenting path grown
// column by column. Ties keep the earlier value, so the lowest-numbered
// column of equal reduced cost is taken first.

#include <cstdint>
#include <vector>

namespace Ruvex::Core::Matching {

class HungarianAssignment {
 public:
  // Entries that may never be chosen (every row must have a finite choice).
  static constexpr std::int64_t Forbidden = 0x1FFFFFFFFFFFFFFF;

  // matrix holds rows x columns entries, row-major, 0-based. Returns, for every
  // row, its 0-based column.
  static std::vector<int> Solve(const std::vector<std::int64_t>& matrix, int rows, int columns);
};

}  // namespace Ruvex::Core::Matching
