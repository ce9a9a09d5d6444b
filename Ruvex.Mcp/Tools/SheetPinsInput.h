#pragma once
// The pins and anti-pins of one sheet as adjust takes them: each list, when
// given (also empty), replaces that kind of pin of the sheet; an absent list
// leaves it as it was.

#include <optional>
#include <vector>

#include "Ruvex.Mcp/Tools/ColumnPinInput.h"
#include "Ruvex.Mcp/Tools/RowPinInput.h"

namespace Ruvex::Mcp::Tools {

struct SheetPinsInput {
  std::optional<std::vector<RowPinInput>> rowPins = {};
  std::optional<std::vector<ColumnPinInput>> colPins = {};
  std::optional<std::vector<RowPinInput>> rowAntiPins = {};
  std::optional<std::vector<ColumnPinInput>> colAntiPins = {};

  friend bool operator==(const SheetPinsInput&, const SheetPinsInput&) = default;
};

}  // namespace Ruvex::Mcp::Tools
