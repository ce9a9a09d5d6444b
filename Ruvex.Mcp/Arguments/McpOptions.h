#pragma once
// The "settings" argument of the comparing tools: up to six on/off switches,
// each absent unless the caller names it. A new comparison starts from the
// default options with the accuracy preset "Accuracy"; a re-run starts from
// the options of the comparison it repeats; only the named switches change.
// The shared settings file has no say in either.

#include <optional>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Mcp/Protocol/NumberTexts.h"

namespace Ruvex::Mcp {

struct McpOptions {
  std::optional<bool> considerRowGaps = {};
  std::optional<bool> considerColumnGaps = {};
  std::optional<bool> compareByFormula = {};
  std::optional<bool> compareExtras = {};
  std::optional<bool> enableFuzzyNameMatching = {};
  std::optional<bool> detectMoves = {};

  // The checked argument object (null: no switch named). Keys match exactly,
  // else ignoring case; null values name nothing.
  static McpOptions FromJson(const Json* settings);

  // The options of a new comparison.
  Core::Comparison::ComparisonOptions ToOptions() const;
  // A copy of `baseOptions` with the named switches set.
  Core::Comparison::ComparisonOptions ToOptions(const Core::Comparison::ComparisonOptions& baseOptions) const;
  // The defaults with the accuracy preset "Accuracy": made once, never changed.
  static const Core::Comparison::ComparisonOptions& NewComparisonDefaults();

  friend bool operator==(const McpOptions&, const McpOptions&) = default;
};

}  // namespace Ruvex::Mcp
