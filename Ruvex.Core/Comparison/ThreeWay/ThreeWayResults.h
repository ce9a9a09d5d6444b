#pragma once
// The overall result of a set of three-way classes (who changed anything),
// and whether that result rests on a class that could not be verified.

#include <span>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayResults {
 public:
  // Same, Conflict and ConflictUnverified (or a value outside the enum) are
  // Both at once: both sides changed something.
  static ThreeWayResult Of(std::span<const ThreeWayClass> classes);
  // True when dropping the unverified classes would change Of.
  static bool IsUnverified(std::span<const ThreeWayClass> classes);
  // The number of Conflict and ConflictUnverified entries.
  static int ConflictCount(std::span<const ThreeWayClass> classes);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
