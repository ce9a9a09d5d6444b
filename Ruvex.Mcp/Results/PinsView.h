#pragma once
// The echo of the pins and anti-pins of one scope in the effective settings,
// in the shapes the tools take them: row numbers from 1, column letters.

#include <optional>
#include <vector>

#include "Ruvex.Core/Comparison/Pins/AntiPin.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"
#include "Ruvex.Mcp/Tools/ColumnPinInput.h"
#include "Ruvex.Mcp/Tools/RowPinInput.h"

namespace Ruvex::Mcp::Results {

struct PinsView {
  std::optional<std::vector<Tools::RowPinInput>> rowPins = {};         // ascending A
  std::optional<std::vector<Tools::ColumnPinInput>> colPins = {};      // ascending A
  std::optional<std::vector<Tools::RowPinInput>> rowAntiPins = {};     // stored order
  std::optional<std::vector<Tools::ColumnPinInput>> colAntiPins = {};  // stored order

  // None when there are no pins and no anti-pins at all.
  static std::optional<PinsView> From(const Core::Comparison::PinMap& rowPins,
                                      const Core::Comparison::PinMap& columnPins,
                                      const Core::Comparison::AntiPinList& rowAntiPins,
                                      const Core::Comparison::AntiPinList& columnAntiPins);

  friend bool operator==(const PinsView&, const PinsView&) = default;
};

}  // namespace Ruvex::Mcp::Results
