/*
 * Numbers the matched pairs of a pairing by position and lines up two lines' cells through those
 * positions. Collect and Align depend on the position maps and the monotone flag that Of sets up.
 */
#include "Ruvex.Core/Comparison/Sheets/MatchedLines.h"

#include <algorithm>

namespace Ruvex::Core::Comparison {

MatchedLines MatchedLines::Of(std::span<const Matching::Correspondence> pairing) {
  MatchedLines m;
  int maxA = -1, maxB = -1;
  for (const auto& c : pairing) {
    if (c.A < 0 || c.B < 0) continue;
    m.linesA_.push_back(c.A);
    m.linesB_.push_back(c.B);
    maxA = std::max(maxA, c.A);
    maxB = std::max(maxB, c.B);
  }
  m.positionOfA_.assign(static_cast<std::size_t>(maxA + 1), -1);
  m.positionOfB_.assign(static_cast<std::size_t>(maxB + 1), -1);
  for (std::size_t p = 0; p < m.linesA_.size(); ++p) {
    m.positionOfA_[static_cast<std::size_t>(m.linesA_[p])] = static_cast<int>(p);
    m.positionOfB_[static_cast<std::size_t>(m.linesB_[p])] = static_cast<int>(p);
    // Equal or falling neighbours on either side clear the flag: pairs (0,1), (1,0) fall on side
    // B.
    if (p > 0 && (m.linesA_[p - 1] >= m.linesA_[p] || m.linesB_[p - 1] >= m.linesB_[p])) m.monotone_ = false;
  }
  return m;
}

void MatchedLines::Collect(CellSpan cells, CrossKey key, const std::vector<int>& positions, bool monotone,
                           std::vector<Collected>& out) {
  for (const Model::Cell& cell : cells) {
    const int position = Lookup(positions, CrossIndexOf(cell, key));
    // Cells on unmatched cross lines are dropped.
    if (position < 0) continue;
    out.push_back({position, &cell});
  }
  // With monotone matches, cells arriving in cross-line order already have ascending positions, so
  // the sort is skipped.
  if (!monotone)
    std::sort(out.begin(), out.end(), [](const Collected& x, const Collected& y) { return x.Position < y.Position; });
}

void MatchedLines::Align(CellSpan a, CellSpan b, CrossKey key, std::vector<Aligned>& out) const {
  // The buffer is reused, so earlier results go first.
  out.clear();
  ForEachAligned(a, b, key, [&out](int position, const Model::Cell* x, const Model::Cell* y) {
    out.push_back({position, x, y});
  });
}

}  // namespace Ruvex::Core::Comparison
