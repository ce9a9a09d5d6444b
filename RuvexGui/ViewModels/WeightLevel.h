#pragma once
// The weight of one row or column as the alignment editor shows it, and the
// factor the comparison gets for it.

#include <optional>
#include <string_view>

namespace Ruvex::Gui {

enum class WeightLevel { Normal = 0, Emphasized = 1, Deemphasized = 2 };

// 5.0 for Emphasized, 0.2 for Deemphasized; nothing for Normal (the line
// stays out of the factor map).
std::optional<double> FactorOf(WeightLevel level) noexcept;
// A factor above 1 is Emphasized, below 1 Deemphasized, exactly 1 (or NaN) Normal.
WeightLevel LevelOf(double factor) noexcept;
// "Adjust.Weight.Normal", "Adjust.Weight.Emphasized", "Adjust.Weight.Deemphasized".
std::string_view TextKeyOf(WeightLevel level) noexcept;

}  // namespace Ruvex::Gui
