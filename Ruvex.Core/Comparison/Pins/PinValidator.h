#pragma once
// The check of pins and anti-pins that runs before a sheet alignment. A
// failure ends the sheet comparison with a UserSideException whose message
// the user sees unchanged. A comparison's messages are fixed Japanese texts
// whatever the interface language; the editors ask for the localised ones.

#include <string>
#include <utility>

#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Pins/AntiPin.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Comparison {

class PinValidator {
 public:
  // Both axes of the options against the extents of the two sheets.
  static void Validate(const ComparisonOptions& options, const Model::Sheet& sheetA, const Model::Sheet& sheetB);

  // In order: pin ranges (a negative index is out of range too), anti-pin
  // ranges, crossing pins, pins that contradict an anti-pin. The first fault
  // throws UserSideException.
  static void ValidateAxis(Axis axis, const PinMap& pins, const AntiPinList& antiPins, bool gapsConsidered, int extentA,
                           int extentB, bool localized);

  // (row extent, column extent) over the sheet's cells alone.
  static std::pair<int, int> Extents(const Model::Sheet& sheet) noexcept;

  // "行6" / "C列" (fixed) or the localised "row 6" / "column C".
  static std::string Label(Axis axis, int index, bool localized);
  static std::string AxisName(Axis axis, bool localized);
};

}  // namespace Ruvex::Core::Comparison
