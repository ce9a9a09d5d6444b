/*
 * Maps consumed weight onto a stretch of the progress bar and cuts it into consecutive slices.
 */
#include "Ruvex.UseCase/Runners/Folders/WeightedProgressCursor.h"

#include <algorithm>

namespace Ruvex::UseCase {

double WeightedProgressCursor::Map(double weight) const {
  if (total_ <= 0) return start_;
  // Capped at the end: with total 200 and range 0.1 to 0.9, weight 50 maps to 0.3, weight 250 to
  // 0.9.
  return start_ + (end_ - start_) * std::min(1.0, weight / total_);
}

std::unique_ptr<Core::Comparison::ScaledProgress> WeightedProgressCursor::Take(double weight) {
  if (!progress_ || total_ <= 0) return nullptr;
  const double from = Map(consumed_);
  consumed_ += std::max(weight, 0.0);
  return std::make_unique<Core::Comparison::ScaledProgress>(progress_, from, Map(consumed_));
}

}  // namespace Ruvex::UseCase
