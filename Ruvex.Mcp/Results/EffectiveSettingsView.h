#pragma once
// The comparison options a run used, as the payloads echo them: the switches
// and tuning numbers the assistant may change or should know, and the weights
// and pins book-wide and per sheet. Also the unit by which adjust tells
// whether a request changes anything.

#include <optional>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Mcp/Results/PinsView.h"
#include "Ruvex.Mcp/Results/TextMap.h"
#include "Ruvex.Mcp/Results/WeightsView.h"

namespace Ruvex::Mcp::Results {

struct EffectiveSettingsView {
  bool considerRowGaps = true;
  bool considerColumnGaps = true;
  bool useRarityWeight = true;
  bool compareByFormula = false;
  bool enableFuzzyNameMatching = true;
  bool detectMoves = true;
  int maxRcIterations = 0;
  double moveFloor = 0;
  double moveOpenCost = 0;
  std::optional<WeightsView> weights = {};
  std::optional<TextMap<WeightsView>> sheetWeights = {};  // A-side sheet names, in the options' order
  std::optional<PinsView> pins = {};
  std::optional<TextMap<PinsView>> sheetPins = {};
  bool compareExtras = false;

  static EffectiveSettingsView From(const Core::Comparison::ComparisonOptions& options);

  friend bool operator==(const EffectiveSettingsView&, const EffectiveSettingsView&) = default;
};

}  // namespace Ruvex::Mcp::Results
