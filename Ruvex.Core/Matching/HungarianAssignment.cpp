/*
 * Keeps a cheapest matching of the rows added so far and extends it by one row per outer pass. The
 * potentials u and v and the owners carry over from row to row, while minimum and used start
 * afresh. Each pass first searches for a free column, then moves owners back along way, and only
 * after the last row are the owners turned into 0-based results.
 */
#include "Ruvex.Core/Matching/HungarianAssignment.h"

#include <limits>
#include <stdexcept>

namespace Ruvex::Core::Matching {

std::vector<int> HungarianAssignment::Solve(const std::vector<std::int64_t>& matrix, int rows, int columns) {
  // The search below ends only at a free column, and having at least as many columns as rows
  // guarantees that one is left for each new row.
  if (rows < 0 || columns < rows) throw std::invalid_argument("HungarianAssignment: rows must not exceed columns");
  if (matrix.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns))
    throw std::invalid_argument("HungarianAssignment: matrix size");
  constexpr std::int64_t Unbounded = std::numeric_limits<std::int64_t>::max();
  const auto cols = static_cast<std::size_t>(columns);
  auto cost = [&](int i, int j) {  // 1-based
    return matrix[static_cast<std::size_t>(i - 1) * cols + static_cast<std::size_t>(j - 1)];
  };

  // u: row potentials, v: column potentials, owner[j]: row assigned to column j
  // (0 = none), way[j]: previous column on the augmenting path. Column 0 is the root.
  std::vector<std::int64_t> u(static_cast<std::size_t>(rows) + 1, 0), v(cols + 1, 0);
  std::vector<int> owner(cols + 1, 0), way(cols + 1, 0);
  std::vector<std::int64_t> minimum(cols + 1);
  std::vector<char> used(cols + 1);
  for (int i = 1; i <= rows; ++i) {
    owner[0] = i;
    int j0 = 0;
    std::fill(minimum.begin(), minimum.end(), Unbounded);
    std::fill(used.begin(), used.end(), 0);
    do {
      used[static_cast<std::size_t>(j0)] = 1;
      const int i0 = owner[static_cast<std::size_t>(j0)];
      std::int64_t delta = Unbounded;
      int j1 = 0;
      for (int j = 1; j <= columns; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        if (used[uj]) continue;
        const std::int64_t reduced = cost(i0, j) - u[static_cast<std::size_t>(i0)] - v[uj];
        if (reduced < minimum[uj]) minimum[uj] = reduced, way[uj] = j0;
        if (minimum[uj] < delta) delta = minimum[uj], j1 = j;
      }
      // Shifting by delta keeps the reduced costs of the pairs already in the matching at zero and
      // brings column j1 to zero. Unused columns keep their minimum relative to the new
      // potentials, so it need not be worked out again.
      for (int j = 0; j <= columns; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        if (used[uj]) {
          u[static_cast<std::size_t>(owner[uj])] += delta;
          v[uj] -= delta;
        } else {
          minimum[uj] -= delta;
        }
      }
      j0 = j1;
    } while (owner[static_cast<std::size_t>(j0)] != 0);
    // Each column on the path takes the row of the column before it, and the new row enters from
    // column 0. For rows {1, 2} and {1, 3}, row 1 first holds column 1; adding row 2 moves row 1
    // to column 2, for a total of 3 instead of 4.
    do {
      const int j1 = way[static_cast<std::size_t>(j0)];
      owner[static_cast<std::size_t>(j0)] = owner[static_cast<std::size_t>(j1)];
      j0 = j1;
    } while (j0 != 0);
  }

  std::vector<int> assigned(static_cast<std::size_t>(rows), -1);
  for (int j = 1; j <= columns; ++j)
    if (owner[static_cast<std::size_t>(j)] != 0)
      assigned[static_cast<std::size_t>(owner[static_cast<std::size_t>(j)] - 1)] = j - 1;
  return assigned;
}

}  // namespace Ruvex::Core::Matching
