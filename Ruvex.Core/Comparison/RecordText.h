#pragma once
// Diagnostic text of the values that options and pin records hold.

#include <map>
#include <string>

#include "Ruvex.Core/Comparison/Pins/AntiPin.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"
#include "Ruvex.Core/Comparison/Pins/WeightFactorMap.h"

namespace Ruvex::Core::Comparison::RecordText {

std::string Number(double value);
std::string Of(const PinMap& pins);
std::string Of(const AntiPinList& antiPins);
std::string Of(const WeightFactorMap& factors);

}  // namespace Ruvex::Core::Comparison::RecordText
