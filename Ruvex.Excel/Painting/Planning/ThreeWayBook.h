#pragma once
// The three books of a three-way comparison: the origin and the two derived
// books. Keys per-book tables and picks colour tones.

namespace Ruvex::Excel {

enum class ThreeWayBook { O = 0, A = 1, B = 2 };

}  // namespace Ruvex::Excel
