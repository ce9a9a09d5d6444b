/*
 * Writes places, sides and changes as record-style text, each level built from the text of the one
 * below, and counts the lines a change stands for.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineChange.h"

#include "Ruvex.Core/Common/RecordText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

std::string LinePlace::ToString() const {
  return "LinePlace { Index = " + std::to_string(Index) + ", IsGap = " + BoolText(IsGap) + " }";
}

std::string ThreeWayLineSide::ToString() const {
  return std::string("ThreeWayLineSide { State = ") + ThreeWay::ToString(State) + ", Place = " + Place.ToString() +
         " }";
}

// A conflicting addition counts 2 when both sides are in state Added and 1 when one is; a deletion
// or move counts 1 even in conflict.
int ThreeWayLineChange::Count() const {
  if (Kind != LineChangeKind::Added || !IsConflict(Class)) return 1;
  return (A.State == LineState::Added ? 1 : 0) + (B.State == LineState::Added ? 1 : 0);
}

std::string ThreeWayLineChange::ToString() const {
  return std::string("ThreeWayLineChange { Kind = ") + ThreeWay::ToString(Kind) +
         ", Class = " + ThreeWay::ToString(Class) + ", O = " + O.ToString() + ", A = " + A.ToString() +
         ", B = " + B.ToString() + ", Count = " + std::to_string(Count()) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
