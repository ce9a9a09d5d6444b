/*
 * Renders chart changes, their sides and their classed parts as record text, with absent charts
 * and items left empty.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartChange.h"

#include "Ruvex.Core/Common/RecordText.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

std::string ThreeWayChartSide::ToString() const {
  const std::string items = Text::ListOf(Items, [](const ChartItemDiff& d) { return Comparison::ToString(d); });
  // The correspondence prints as a fixed word, so two sides that differ only in it give the same
  // text, while the defaulted equality, which compares the pointers, tells them apart.
  return std::string("ThreeWayChartSide { State = ") + ThreeWay::ToString(State) +
         ", Chart = " + Text::Optional(Chart) + ", Items = " + items + ", Kept = " + Text::Optional(Kept) +
         ", Correspondence = ChartCorrespondence }";
}

std::string ThreeWayChartChange::ToString() const {
  return std::string("ThreeWayChartChange { Class = ") + ThreeWay::ToString(Class) + ", O = " + Text::Optional(O) +
         ", A = " + A.ToString() + ", B = " + B.ToString() + ", OUnreadable = " + BoolText(OUnreadable) +
         ", HasUnread = " + BoolText(HasUnread()) + ", HasCertainChange = " + BoolText(HasCertainChange()) + " }";
}

std::string ThreeWayChartPart::ToString() const {
  // A part may hold an item for one side only; the other then prints as empty.
  return std::string("ThreeWayChartPart { A = ") + (A ? Comparison::ToString(*A) : "") +
         ", B = " + (B ? Comparison::ToString(*B) : "") + ", Class = " + ThreeWay::ToString(Class) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
