/*
 * Describes the four floor arrays in one line of text, by length and not by value.
 */
#include "Ruvex.Core/Matching/OutOfBandFloors.h"

namespace Ruvex::Core::Matching {

namespace {
// An array of three values gives Double[3]; an unset pointer gives empty text.
std::string ArrayText(const OutOfBandFloors::Values& values) {
  return values ? "Double[" + std::to_string(values->size()) + "]" : std::string();
}
}  // namespace

std::string OutOfBandFloors::ToString() const {
  return "OutOfBandFloors { RhoUp = " + ArrayText(RhoUp) + ", SigmaUp = " + ArrayText(SigmaUp) +
         ", RhoDown = " + ArrayText(RhoDown) + ", SigmaDown = " + ArrayText(SigmaDown) + " }";
}

}  // namespace Ruvex::Core::Matching
