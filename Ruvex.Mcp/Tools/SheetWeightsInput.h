#pragma once
// The weights of one sheet as adjust takes them: row numbers or column
// letters to factors, for both sides or for one side; merged label by label
// into the sheet's earlier weights.

#include <optional>

#include "Ruvex.Mcp/Results/TextMap.h"

namespace Ruvex::Mcp::Tools {

struct SheetWeightsInput {
  std::optional<Results::TextMap<double>> columnWeights = {};
  std::optional<Results::TextMap<double>> rowWeights = {};
  std::optional<Results::TextMap<double>> columnWeightsA = {};
  std::optional<Results::TextMap<double>> columnWeightsB = {};
  std::optional<Results::TextMap<double>> rowWeightsA = {};
  std::optional<Results::TextMap<double>> rowWeightsB = {};

  friend bool operator==(const SheetWeightsInput&, const SheetWeightsInput&) = default;
};

}  // namespace Ruvex::Mcp::Tools
