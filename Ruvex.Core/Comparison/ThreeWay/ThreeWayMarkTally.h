#pragma once
// The marks of a container's children as a run hands them over one at a time,
// for a container mark without keeping the children: a container's mark only
// asks whether any child, or every child, reads one way, so the distinct
// marks seen give the same mark as the whole list. There are few distinct
// marks, so the tally stays small however many children pass.

#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayMarkTally {
 public:
  void Add(const ThreeWayMark& mark) {
    for (const auto& seen : distinct_)
      if (seen == mark) return;
    distinct_.push_back(mark);
  }
  // The distinct marks seen, in the order first seen: pass them where the
  // children's marks are asked for.
  std::span<const ThreeWayMark> Marks() const noexcept { return distinct_; }
  bool Empty() const noexcept { return distinct_.empty(); }

 private:
  std::vector<ThreeWayMark> distinct_;
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
