#pragma once
// The class of one three-way change: who changed it (A, B, both the same way),
// whether the two changes conflict, and whether a side's value was unknown;
// and the overall result of a set of such classes.

namespace Ruvex::Core::Comparison::ThreeWay {

enum class ThreeWayClass {
  A = 0,
  B = 1,
  Same = 2,
  Conflict = 3,
  ConflictUnverified = 4,
  AUnknown = 5,
  BUnknown = 6,
};

enum class ThreeWayResult { NoDiff = 0, AOnly = 1, BOnly = 2, Both = 3 };

const char* ToString(ThreeWayClass cls);
const char* ToString(ThreeWayResult result);

// Conflict or ConflictUnverified: what the conflict counts count.
constexpr bool IsConflict(ThreeWayClass cls) {
  return cls == ThreeWayClass::Conflict || cls == ThreeWayClass::ConflictUnverified;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
