#pragma once
// The content mark of a container whose children come one at a time and are
// not kept: the same as TwoWayMark::Of over all of them.

#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"

namespace Ruvex::Core::Comparison {

class TwoWayMarkTally {
 public:
  void Add(const TwoWayMark& mark) noexcept {
    certain_ = certain_ || mark.Certain();
    any_ = any_ || mark.Any();
  }
  TwoWayContent Content() const noexcept {
    return certain_ ? TwoWayContent::Differs : any_ ? TwoWayContent::MaybeDiffers : TwoWayContent::Same;
  }

 private:
  bool certain_ = false;
  bool any_ = false;
};

}  // namespace Ruvex::Core::Comparison
