/*
 * Classes a renaming by testing each derived name against the origin's, and the two against each
 * other only when both differ from it: "Sales" renamed to "Sales1" in both is Same, to "Sales1"
 * and "Sales2" a Conflict.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClasses.h"

namespace Ruvex::Core::Comparison::ThreeWay {

std::optional<ThreeWayClass> ThreeWayClasses::RenameOf(const std::optional<std::string>& o,
                                                       const std::optional<std::string>& a,
                                                       const std::optional<std::string>& b) {
  if (!o || !a || !b) return std::nullopt;
  const bool byA = *a != *o, byB = *b != *o;
  if (!byA && !byB) return std::nullopt;
  if (!byB) return ThreeWayClass::A;
  if (!byA) return ThreeWayClass::B;
  return *a == *b ? ThreeWayClass::Same : ThreeWayClass::Conflict;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
