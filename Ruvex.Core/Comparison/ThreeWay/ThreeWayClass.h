#pragma once
// The class of one three-way change: who changed it (A, B, both the same way),
// whether the two changes conflict, and whether a side's value was unknown.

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

}  // namespace Ruvex::Core::Comparison::ThreeWay
