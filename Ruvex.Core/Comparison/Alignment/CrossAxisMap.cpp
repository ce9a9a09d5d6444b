/*
 * Numbers the matched pairs in pairing order and stores each number under both line indexes, so
 * partners can be found by comparing positions.
 */
#include "Ruvex.Core/Comparison/Alignment/CrossAxisMap.h"

#include <algorithm>

namespace Ruvex::Core::Comparison {

const CrossAxisMap& CrossAxisMap::Empty() {
  static const CrossAxisMap empty;
  return empty;
}

CrossAxisMap CrossAxisMap::Of(const Matching::Pairing* pairing) {
  if (!pairing) return Empty();
  int maxA = -1, maxB = -1;
  for (const auto& c : *pairing) maxA = std::max(maxA, c.A), maxB = std::max(maxB, c.B);
  // Length is the largest index plus one, so a side without lines gets an empty array.
  std::vector<int> a(static_cast<std::size_t>(maxA + 1), Unmentioned),
      b(static_cast<std::size_t>(maxB + 1), Unmentioned);
  // Only matches advance it: (0,0), A1 alone, (2,1) give a = {0, -1, 1}, b = {0, 1}.
  int ordinal = 0;
  for (const auto& c : *pairing) {
    if (c.IsMatched()) {
      a[static_cast<std::size_t>(c.A)] = ordinal;
      b[static_cast<std::size_t>(c.B)] = ordinal;
      ++ordinal;
    } else if (c.IsOnlyA() && c.A >= 0) {
      a[static_cast<std::size_t>(c.A)] = OneSided;
    } else if (c.IsOnlyB() && c.B >= 0) {
      b[static_cast<std::size_t>(c.B)] = OneSided;
    }
  }
  CrossAxisMap map;
  map.a_ = Side(std::move(a));
  map.b_ = Side(std::move(b));
  return map;
}

}  // namespace Ruvex::Core::Comparison
