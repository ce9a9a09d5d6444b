#pragma once
// Reads adjust's per-sheet arguments, which the argument check has passed,
// into their input records: "sheetWeights" and "sheetPins", sheet name to
// record, in the order sent. Numbers may be JSON numbers or number texts.

#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Mcp/Protocol/NumberTexts.h"
#include "Ruvex.Mcp/Tools/SheetPinsInput.h"
#include "Ruvex.Mcp/Tools/SheetWeightsInput.h"

namespace Ruvex::Mcp {

class SheetInputs {
 public:
  static std::vector<std::pair<std::string, Tools::SheetWeightsInput>> Weights(const Json* sheetWeights);
  static std::vector<std::pair<std::string, Tools::SheetPinsInput>> Pins(const Json* sheetPins);
};

}  // namespace Ruvex::Mcp
