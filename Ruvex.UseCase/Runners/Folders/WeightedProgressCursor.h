#pragma once
// Divides a run's progress range among its matched file pairs in proportion
// to their weights (file sizes), so large workbooks move the bar by their work.
// Consumed weight only grows: later slices never overlap earlier ones.

#include <memory>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"

namespace Ruvex::UseCase {

class WeightedProgressCursor {
 public:
  WeightedProgressCursor(Core::Common::IProgress* progress, double total, double start, double end)
      : progress_(progress), total_(total), start_(start), end_(end) {}

  double Map(double weight) const;
  // The sink of one pair's slice, or null without a sink or without weight.
  std::unique_ptr<Core::Comparison::ScaledProgress> Take(double weight);

  Core::Common::IProgress* Progress() const noexcept { return progress_; }
  double Consumed() const noexcept { return consumed_; }

 private:
  Core::Common::IProgress* progress_;
  double total_;
  double start_;
  double end_;
  double consumed_ = 0;
};

}  // namespace Ruvex::UseCase
