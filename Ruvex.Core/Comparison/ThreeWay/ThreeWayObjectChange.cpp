/*
 * Renders a shape change and its two sides as record-like text, the change embedding the text of
 * each side. The list positions Index and OIndex stay out of it, in line with the equality
 * operators, which ignore them too.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayObjectChange.h"

#include "Ruvex.Core/Common/RecordText.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

std::string ThreeWayObjectSide::ToString() const {
  return std::string("ThreeWayObjectSide { State = ") + ThreeWay::ToString(State) +
         ", Object = " + Text::Optional(Object) + ", Kept = " + Text::Optional(Kept) + " }";
}

std::string ThreeWayObjectChange::ToString() const {
  return std::string("ThreeWayObjectChange { Class = ") + ThreeWay::ToString(Class) + ", O = " + Text::Optional(O) +
         ", A = " + A.ToString() + ", B = " + B.ToString() + ", OUnreadable = " + BoolText(OUnreadable) +
         ", HasUnread = " + BoolText(HasUnread()) + ", HasCertainChange = " + BoolText(HasCertainChange()) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
