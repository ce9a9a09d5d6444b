#include "Ruvex.UseCase/Results/StoredMark.h"

namespace Ruvex::UseCase {

using Core::Comparison::TwoWayContent;
using Core::Comparison::TwoWayNaming;

StoredMark StoredMark::Of(const Core::Comparison::TwoWayMark& mark) {
  StoredMark stored;
  switch (mark.Content) {
    case TwoWayContent::Same:
      stored.content = "same";
      break;
    case TwoWayContent::Differs:
      stored.content = "differs";
      break;
    case TwoWayContent::MaybeDiffers:
      stored.content = "maybeDiffers";
      break;
    case TwoWayContent::OnlyA:
      stored.content = "onlyA";
      break;
    case TwoWayContent::OnlyB:
      stored.content = "onlyB";
      break;
    case TwoWayContent::Moved:
      stored.content = "moved";
      break;
  }
  if (mark.Naming == TwoWayNaming::NameDiffers) stored.naming = "nameDiffers";
  if (mark.Naming == TwoWayNaming::PathDiffers) stored.naming = "pathDiffers";
  return stored;
}

Core::Comparison::TwoWayMark StoredMark::ToTwoWay() const {
  Core::Comparison::TwoWayMark mark;
  mark.Content = content == "same"           ? TwoWayContent::Same
                 : content == "differs"      ? TwoWayContent::Differs
                 : content == "maybeDiffers" ? TwoWayContent::MaybeDiffers
                 : content == "onlyA"        ? TwoWayContent::OnlyA
                 : content == "onlyB"        ? TwoWayContent::OnlyB
                                             : TwoWayContent::Moved;
  mark.Naming = naming == "nameDiffers"   ? TwoWayNaming::NameDiffers
                : naming == "pathDiffers" ? TwoWayNaming::PathDiffers
                                          : TwoWayNaming::Same;
  return mark;
}

}  // namespace Ruvex::UseCase
