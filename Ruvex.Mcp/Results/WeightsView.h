#pragma once
// The echo of the weight factors of one scope (all sheets, or one sheet) in
// the effective settings: each side's row and column factors by the labels the
// user sees (column letters, 1-based row numbers), ascending by line.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Pins/WeightFactorMap.h"
#include "Ruvex.Mcp/Results/TextMap.h"

namespace Ruvex::Mcp::Results {

struct WeightsView {
  std::optional<TextMap<double>> columnWeightsA = {};
  std::optional<TextMap<double>> columnWeightsB = {};
  std::optional<TextMap<double>> rowWeightsA = {};
  std::optional<TextMap<double>> rowWeightsB = {};

  // None when all four maps are empty.
  static std::optional<WeightsView> From(const Core::Comparison::WeightFactorMap& columnsA,
                                         const Core::Comparison::WeightFactorMap& columnsB,
                                         const Core::Comparison::WeightFactorMap& rowsA,
                                         const Core::Comparison::WeightFactorMap& rowsB);
  // By column letters (0 is "A"), or none when empty.
  static std::optional<TextMap<double>> Columns(const std::map<int, double>& factors);
  // By 1-based row numbers (0 is "1"), or none when empty.
  static std::optional<TextMap<double>> Rows(const std::map<int, double>& factors);
  static std::optional<TextMap<double>> ToA1(const std::map<int, double>& factors,
                                             const std::function<std::string(int)>& label);

  friend bool operator==(const WeightsView&, const WeightsView&) = default;
};

}  // namespace Ruvex::Mcp::Results
