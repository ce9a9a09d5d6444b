#pragma once
// Turns the accuracy setting into the alignment constants of a comparison.

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.UseCase/Settings/AccuracyLevel.h"

namespace Ruvex::UseCase::Settings {

class AccuracyLevelExtensions {
 public:
  // A copy of the options with MaxRcIterations, TryBothOrders and WeakMatchReleaseFloor
  // set for the level; every other member as given. Front ends apply it last.
  static Core::Comparison::ComparisonOptions ApplyTo(AccuracyLevel level,
                                                     const Core::Comparison::ComparisonOptions& options);
};

}  // namespace Ruvex::UseCase::Settings
