#pragma once
// How two alignment scores are ordered and when a match gains nothing. Both
// edit-distance matchers decide every cell of their tables by these rules, so
// that they find the same path.
//
// A score has four keys added step by step: cost; matches; exact (zero-cost)
// matches; position sum. Lower cost wins; at equal finite cost more matches,
// then more exact matches, then the smaller position sum.

#include <cstdint>
#include <limits>

namespace Ruvex::Core::Matching {

struct AlignmentScore {
  double Cost = 0;
  std::int32_t Matches = 0;
  std::int32_t Exact = 0;
  std::int64_t Position = 0;

  static constexpr AlignmentScore Unreachable() { return {std::numeric_limits<double>::infinity(), 0, 0, 0}; }

  friend AlignmentScore operator+(const AlignmentScore& x, const AlignmentScore& y) {
    return {x.Cost + y.Cost, x.Matches + y.Matches, x.Exact + y.Exact, x.Position + y.Position};
  }
  friend bool operator==(const AlignmentScore&, const AlignmentScore&) = default;
};

class AlignmentRules {
 public:
  // True when score X is strictly better than score Y.
  static bool Better(double costX, std::int32_t matchesX, std::int32_t exactX, std::int64_t positionX, double costY,
                     std::int32_t matchesY, std::int32_t exactY, std::int64_t positionY) {
    if (costX < costY) return true;
    if (costX > costY || (costX == costY && costX == std::numeric_limits<double>::infinity())) return false;
    if (matchesX != matchesY) return matchesX > matchesY;
    if (exactX != exactY) return exactX > exactY;
    return positionX < positionY;
  }

  static bool Better(const AlignmentScore& x, const AlignmentScore& y) {
    return Better(x.Cost, x.Matches, x.Exact, x.Position, y.Cost, y.Matches, y.Exact, y.Position);
  }

  // The match costs at least as much as leaving both items unpaired.
  static bool NoGainFromMatch(double diff, double gapA, double gapB) {
    const double gaps = gapA + gapB;
    return gaps > 0 && diff >= gaps;
  }
};

}  // namespace Ruvex::Core::Matching
