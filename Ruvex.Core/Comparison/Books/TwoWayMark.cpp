/*
 * Gives the text forms of a two-way mark and its two enums. The mark's text also shows the derived
 * Any and Certain values, which are computed on the call and not stored.
 */
#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"

namespace Ruvex::Core::Comparison {

const char* ToString(TwoWayContent content) {
  switch (content) {
    case TwoWayContent::Same:
      return "Same";
    case TwoWayContent::Differs:
      return "Differs";
    case TwoWayContent::MaybeDiffers:
      return "MaybeDiffers";
    case TwoWayContent::OnlyA:
      return "OnlyA";
    case TwoWayContent::OnlyB:
      return "OnlyB";
    case TwoWayContent::Moved:
      return "Moved";
  }
  return "?";
}

const char* ToString(TwoWayNaming naming) {
  switch (naming) {
    case TwoWayNaming::Same:
      return "Same";
    case TwoWayNaming::NameDiffers:
      return "NameDiffers";
    case TwoWayNaming::PathDiffers:
      return "PathDiffers";
  }
  return "?";
}

std::string TwoWayMark::ToString() const {
  // Qualified because the member ToString hides the free overloads; the argument's enum type then
  // picks between content and naming.
  return std::string("TwoWayMark { Content = ") + Comparison::ToString(Content) +
         ", Naming = " + Comparison::ToString(Naming) + ", Any = " + (Any() ? "True" : "False") +
         ", Certain = " + (Certain() ? "True" : "False") + " }";
}

}  // namespace Ruvex::Core::Comparison
