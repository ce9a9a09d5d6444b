#pragma once
// Groups the row or column changes of a three-way sheet result into runs of
// consecutive changes, so that reports and texts show one line per run: two
// changes belong to one run when they sit on neighbouring lines on all three
// sides and carry the same mark.

#include <span>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineChange.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayLineRuns {
 public:
  using Run = std::pair<ThreeWayLineChange, ThreeWayLineChange>;  // first, last

  static std::vector<Run> Of(std::span<const ThreeWayLineChange> lines);
  // The second change of a line that one side deleted and the other moved.
  static bool SameLine(const ThreeWayLineChange& previous, const ThreeWayLineChange& next);
  // Each side of `next` follows the same side of `previous`, and their marks are equal.
  static bool Follows(const ThreeWayLineChange& previous, const ThreeWayLineChange& next);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
