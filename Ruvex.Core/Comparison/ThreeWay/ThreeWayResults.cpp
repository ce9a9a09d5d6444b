/*
 * Reduces a list of three-way classes to who changed something. The unverified check runs that
 * same reduction twice, with and without the unverified classes, and compares the two results.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayResults.h"

#include <algorithm>
#include <vector>

namespace Ruvex::Core::Comparison::ThreeWay {

ThreeWayResult ThreeWayResults::Of(std::span<const ThreeWayClass> classes) {
  bool a = false, b = false;
  for (const ThreeWayClass c : classes) {
    switch (c) {
      case ThreeWayClass::A:
      case ThreeWayClass::AUnknown:
        a = true;
        break;
      case ThreeWayClass::B:
      case ThreeWayClass::BUnknown:
        b = true;
        break;
      default:
        return ThreeWayResult::Both;
    }
    if (a && b) return ThreeWayResult::Both;
  }
  return a ? ThreeWayResult::AOnly : b ? ThreeWayResult::BOnly : ThreeWayResult::NoDiff;
}

bool ThreeWayResults::IsUnverified(std::span<const ThreeWayClass> classes) {
  std::vector<ThreeWayClass> verified;
  verified.reserve(classes.size());
  for (const ThreeWayClass c : classes)
    if (c != ThreeWayClass::ConflictUnverified && c != ThreeWayClass::AUnknown && c != ThreeWayClass::BUnknown)
      verified.push_back(c);
  // Nothing was dropped, so the two results would be equal anyway.
  if (verified.size() == classes.size()) return false;
  // {A, BUnknown} gives Both against AOnly, so true; {A, AUnknown} gives AOnly both times, so
  // false.
  return Of(classes) != Of(verified);
}

int ThreeWayResults::ConflictCount(std::span<const ThreeWayClass> classes) {
  return static_cast<int>(std::count_if(classes.begin(), classes.end(), IsConflict));
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
