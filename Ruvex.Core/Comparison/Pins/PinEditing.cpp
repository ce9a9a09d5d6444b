/*
 * Tries an edit on a copy of the pins or anti-pins and runs the result through
 * PinValidator::ValidateAxis, the check a comparison uses. The validator reports a fault by
 * throwing, and Check turns that into a returned message.
 */
#include "Ruvex.Core/Comparison/Pins/PinEditing.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Comparison/Pins/PinValidator.h"

namespace Ruvex::Core::Comparison {

std::optional<std::string> PinEditing::CheckAddPin(Axis axis, const PinMap& pins, const AntiPinList& antiPins, int a,
                                                   int b, int extentA, int extentB) {
  if (a < 0) throw Common::ArgumentOutOfRangeException("a");
  if (b < 0) throw Common::ArgumentOutOfRangeException("b");
  auto edited = *pins;
  edited[a] = b;
  return Check(axis, PinMap(std::move(edited)), antiPins, extentA, extentB);
}

std::optional<std::string> PinEditing::CheckAddAntiPin(Axis axis, const PinMap& pins, const AntiPinList& antiPins,
                                                       const AntiPin& antiPin, int extentA, int extentB) {
  auto edited = *antiPins;
  edited.push_back(antiPin);
  return Check(axis, pins, AntiPinList(std::move(edited)), extentA, extentB);
}

std::optional<std::string> PinEditing::Check(Axis axis, const PinMap& pins, const AntiPinList& antiPins, int extentA,
                                             int extentB) {
  // Just a UserSideException becomes a message; other exceptions pass through to the caller.
  try {
    // Gaps are passed as considered because ValidateAxis would otherwise skip its checks; the last
    // argument asks for localised texts.
    PinValidator::ValidateAxis(axis, pins, antiPins, true, extentA, extentB, true);
    return std::nullopt;
  } catch (const Common::UserSideException& e) {
    return std::string(e.what());
  }
}

}  // namespace Ruvex::Core::Comparison
