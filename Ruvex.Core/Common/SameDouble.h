#pragma once

#include <cmath>

namespace Ruvex::Core {

// Record equality of doubles: exact, with NaN equal to NaN.
inline bool SameDouble(double a, double b) noexcept { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace Ruvex::Core
