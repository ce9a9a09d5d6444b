/*
 * Copies the given options and overwrites three alignment members from the level, so whatever the
 * caller had set in those three is lost.
 */
#include "Ruvex.UseCase/Settings/AccuracyLevelExtensions.h"

namespace Ruvex::UseCase::Settings {

Core::Comparison::ComparisonOptions AccuracyLevelExtensions::ApplyTo(
    AccuracyLevel level, const Core::Comparison::ComparisonOptions& options) {
  Core::Comparison::ComparisonOptions preset = options;
  const bool speed = level == AccuracyLevel::Speed;
  preset.MaxRcIterations = speed ? 1 : 10;
  preset.TryBothOrders = level == AccuracyLevel::Accuracy;
  preset.WeakMatchReleaseFloor = speed ? 0.0 : 0.7;
  return preset;
}

}  // namespace Ruvex::UseCase::Settings
