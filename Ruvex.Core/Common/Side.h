#pragma once

namespace Ruvex::Core::Common {

enum class Side { A = 0, B = 1 };

constexpr const char* ToString(Side side) { return side == Side::A ? "A" : "B"; }

}  // namespace Ruvex::Core::Common
