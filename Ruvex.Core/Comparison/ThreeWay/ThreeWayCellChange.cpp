/*
 * Renders a cell change and its two sides as one line of record text, the change embedding the
 * text of each side. A side without a cell prints an empty value, whereas the origin's cell needs
 * no such check.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayCellChange.h"

#include "Ruvex.Core/Common/RecordText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

std::string ThreeWayCellSide::ToString() const {
  return std::string("ThreeWayCellSide { State = ") + ThreeWay::ToString(State) +
         ", Cell = " + (Cell ? Cell->ToString() : "") + " }";
}

std::string ThreeWayCellChange::ToString() const {
  const auto& s = UnknownStrikes;
  return std::string("ThreeWayCellChange { Class = ") + ThreeWay::ToString(Class) + ", O = " + O.ToString() +
         ", A = " + A.ToString() + ", B = " + B.ToString() + ", UnknownO = " + BoolText(UnknownO) +
         ", UnknownStrikes = { O = " + BoolText(s.O) + ", A = " + BoolText(s.A) + ", B = " + BoolText(s.B) + " } }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
