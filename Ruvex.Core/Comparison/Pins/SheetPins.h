#pragma once
// The pins and anti-pins of one sheet pair, both axes.

#include <string>

#include "Ruvex.Core/Comparison/Pins/AntiPin.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"

namespace Ruvex::Core::Comparison {

struct SheetPins {
  PinMap RowPins;
  PinMap ColumnPins;
  AntiPinList RowAntiPins;
  AntiPinList ColumnAntiPins;

  // The shared instance of the shared empty map and list.
  static const SheetPins& Empty();

  std::string ToString() const;
  friend bool operator==(const SheetPins&, const SheetPins&) = default;
};

}  // namespace Ruvex::Core::Comparison
