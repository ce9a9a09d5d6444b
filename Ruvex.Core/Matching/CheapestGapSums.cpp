#include "Ruvex.Core/Matching/CheapestGapSums.h"

#include <algorithm>
#include <cmath>

#include "Ruvex.Core/Matching/AlignmentCosts.h"

namespace Ruvex::Core::Matching {

CheapestGapSums::CheapestGapSums(const std::vector<double>& gaps) : sums_(gaps.size() + 1, 0.0) {
  std::copy(gaps.begin(), gaps.end(), sums_.begin() + 1);
  // A NaN has no place in a selection: such a side is sorted whole at once.
  if (std::any_of(gaps.begin(), gaps.end(), [](double g) { return std::isnan(g); })) SumAll();
}

double CheapestGapSums::Sum(long long count) {
  if (count < 0 || count >= static_cast<long long>(sums_.size())) return Infinity;
  const auto index = static_cast<std::size_t>(count);
  if (index > ready_) Extend(index);
  return sums_[index];
}

void CheapestGapSums::Extend(std::size_t index) {
  if (index <= ready_) return;
  const std::size_t last = sums_.size() - 1;
  // At least doubling, so that a walk outwards selects only a few times; past
  // a quarter of the side the rest is simply sorted.
  constexpr std::size_t Least = 1024;
  std::size_t until = std::max({index, 2 * ready_, Least});
  const auto at = [&](std::size_t k) { return sums_.begin() + static_cast<std::ptrdiff_t>(k); };
  if (until >= last / 4) {
    until = last;
  } else {
    // Gaps ready_ + 1 .. until are then the next cheapest, in some order.
    std::nth_element(at(ready_ + 1), at(until), sums_.end());
  }
  std::sort(at(ready_ + 1), at(until + 1));
  // The sorted gaps are the same whatever the selection did, and are summed
  // in the same order as one full sort would.
  for (std::size_t k = ready_ + 1; k <= until; ++k) sums_[k] += sums_[k - 1];
  ready_ = until;
}

}  // namespace Ruvex::Core::Matching
