#pragma once
// Weights, costs and similarities are held in whole quanta of 1/65536. Sums of
// such values stay exact in a double while they are small enough, so a cost
// is the same whatever order it was summed in: on every machine, at every
// thread count. This is the one rounding rule of the engine.

#include <cmath>

namespace Ruvex::Core::Comparison::Quantum {

inline constexpr double PerUnit = 65536.0;

// Non-negative multiples of 1/65536 summed below 2^36 stay exact (2^52 quanta).
inline constexpr double ExactSumLimit = 68719476736.0;  // 2^36

// `value` in quanta, rounded to the nearest whole quantum, ties to even.
// Adding and removing 1.5 x 2^52 rounds like nearbyint in the default
// rounding mode, without a library call.
inline double Count(double value) noexcept {
  const double scaled = value * PerUnit;
  constexpr double Shift = 6755399441055744.0;  // 1.5 x 2^52
  if (std::fabs(scaled) < 2251799813685248.0)   // 2^51
    return (scaled + Shift) - Shift;
  return std::nearbyint(scaled);
}

// The nearest multiple of 1/65536, ties to even.
inline double Round(double value) noexcept { return Count(value) / PerUnit; }

}  // namespace Ruvex::Core::Comparison::Quantum
