#pragma once
// The sums of the cheapest 0, 1, 2, ... gaps of one side, worked out only as
// far as they are read. The band's escape bounds mostly read the first few
// hundred of a million; a full sort of the gap costs cost 80 ms a side there.

#include <cstddef>
#include <vector>

namespace Ruvex::Core::Matching {

class CheapestGapSums {
 public:
  CheapestGapSums() = default;
  explicit CheapestGapSums(const std::vector<double>& gaps);

  // The sum of the `count` cheapest gaps; infinite past the side's length.
  double Sum(long long count);
  // Works out every sum, for reads that may go anywhere.
  void SumAll() { Extend(sums_.size() - 1); }

 private:
  void Extend(std::size_t index);

  // [0, ready_] hold the sums; past ready_ the remaining gaps, unsorted, none
  // cheaper than those summed: one vector is the only copy held.
  std::vector<double> sums_{0.0};
  std::size_t ready_ = 0;
};

}  // namespace Ruvex::Core::Matching
