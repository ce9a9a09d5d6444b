/*
 * Converts a weight level to its factor and its text key, and a factor back to a level.
 */
#include "RuvexGui/ViewModels/WeightLevel.h"

namespace Ruvex::Gui {

std::optional<double> FactorOf(WeightLevel level) noexcept {
  switch (level) {
    case WeightLevel::Emphasized:
      return 5.0;
    case WeightLevel::Deemphasized:
      return 0.2;
    case WeightLevel::Normal:
      break;
  }
  return std::nullopt;
}

// The way back loses the exact factor: 3.0 becomes Emphasized, for which FactorOf then gives 5.0.
// NaN fails both comparisons and so falls through to Normal.
WeightLevel LevelOf(double factor) noexcept {
  if (factor < 1.0) return WeightLevel::Deemphasized;
  if (factor > 1.0) return WeightLevel::Emphasized;
  return WeightLevel::Normal;
}

std::string_view TextKeyOf(WeightLevel level) noexcept {
  switch (level) {
    case WeightLevel::Emphasized:
      return "Adjust.Weight.Emphasized";
    case WeightLevel::Deemphasized:
      return "Adjust.Weight.Deemphasized";
    case WeightLevel::Normal:
      break;
  }
  return "Adjust.Weight.Normal";
}

}  // namespace Ruvex::Gui
