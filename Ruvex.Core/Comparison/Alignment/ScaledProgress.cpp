/*
 * Maps a progress fraction through nested slices and reports it once, to the first parent that is
 * not a slice.
 */
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"

#include <algorithm>
#include <cmath>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

ScaledProgress::ScaledProgress(Common::IProgress* parent, double from, double to)
    : parent_(parent), from_(from), to_(to) {
  if (!parent) throw Common::ArgumentNullException("parent");
}

void ScaledProgress::Report(double value) {
  // A chain of slices is walked here rather than recursively.
  Common::IProgress* target = this;
  while (auto* scaled = dynamic_cast<ScaledProgress*>(target)) {
    // NaN counts as 0, since clamp would let it through.
    const double x = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    // Slice [0.5, 1] inside [0, 0.5]: 0.5 becomes 0.75, then 0.375.
    value = scaled->from_ + (scaled->to_ - scaled->from_) * x;
    target = scaled->parent_;
  }
  target->Report(value);
}

}  // namespace Ruvex::Core::Comparison
