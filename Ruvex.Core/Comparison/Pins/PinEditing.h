#pragma once
// The pin check offered to the pin editor: the localised message of the first
// fault an edit would cause, or nullopt when the edit is sound. The caller's
// maps and lists are never changed.

#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/Pins/AntiPin.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"

namespace Ruvex::Core::Comparison {

class PinEditing {
 public:
  // Setting a -> b replaces any pin already on a.
  static std::optional<std::string> CheckAddPin(Axis axis, const PinMap& pins, const AntiPinList& antiPins, int a,
                                                int b, int extentA, int extentB);
  static std::optional<std::string> CheckAddAntiPin(Axis axis, const PinMap& pins, const AntiPinList& antiPins,
                                                    const AntiPin& antiPin, int extentA, int extentB);
  static std::optional<std::string> Check(Axis axis, const PinMap& pins, const AntiPinList& antiPins, int extentA,
                                          int extentB);
};

}  // namespace Ruvex::Core::Comparison
