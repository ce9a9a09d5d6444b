#pragma once
// Pairs equal names: first exactly, then ignoring case among the names left.
// Equal names on both sides pair in list order; surplus copies stay unpaired.

#include <span>
#include <string>
#include <vector>

namespace Ruvex::Core::Matching {

class SameNamePairs {
 public:
  // For each A index, the B index of its partner or -1.
  static std::vector<int> Match(std::span<const std::string> namesA, std::span<const std::string> namesB);
};

}  // namespace Ruvex::Core::Matching
