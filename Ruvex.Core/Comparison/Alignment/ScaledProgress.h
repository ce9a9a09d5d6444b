#pragma once
// Maps a fraction into the slice [From, To] of a parent progress.

#include "Ruvex.Core/Common/Progress.h"

namespace Ruvex::Core::Comparison {

class ScaledProgress final : public Common::IProgress {
 public:
  // The parent must outlive this sink.
  ScaledProgress(Common::IProgress* parent, double from, double to);

  Common::IProgress* Parent() const noexcept { return parent_; }
  double From() const noexcept { return from_; }
  double To() const noexcept { return to_; }

  // Clamps value to [0, 1] and reports From + (To - From) * value to the parent.
  void Report(double value) override;

 private:
  Common::IProgress* parent_;
  double from_;
  double to_;
};

}  // namespace Ruvex::Core::Comparison
