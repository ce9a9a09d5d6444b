/*
 * Lays optional switches over a full set of comparison options. FromJson fills the switches, and
 * ToOptions copies a base and overwrites just the options whose switch holds a value, so the base
 * itself is left as it was.
 */
#include "Ruvex.Mcp/Arguments/McpOptions.h"

#include "Ruvex.Mcp/Arguments/ArgumentObject.h"
#include "Ruvex.UseCase/Settings/AccuracyLevelExtensions.h"

namespace Ruvex::Mcp {

McpOptions McpOptions::FromJson(const Json* settings) {
  const ArgumentObject object(settings);
  // The values go to the fields by position. As the fields share one type, a different order here
  // or in the struct would still compile and would silently swap switches.
  return {object.Boolean("considerRowGaps"),         object.Boolean("considerColumnGaps"),
          object.Boolean("compareByFormula"),        object.Boolean("compareExtras"),
          object.Boolean("enableFuzzyNameMatching"), object.Boolean("detectMoves")};
}

const Core::Comparison::ComparisonOptions& McpOptions::NewComparisonDefaults() {
  // Built on the first call, which the language makes thread-safe, so the returned reference stays
  // valid for later callers.
  static const Core::Comparison::ComparisonOptions defaults = UseCase::Settings::AccuracyLevelExtensions::ApplyTo(
      UseCase::Settings::AccuracyLevel::Accuracy, Core::Comparison::ComparisonOptions::Default());
  return defaults;
}

Core::Comparison::ComparisonOptions McpOptions::ToOptions() const { return ToOptions(NewComparisonDefaults()); }

Core::Comparison::ComparisonOptions McpOptions::ToOptions(
    const Core::Comparison::ComparisonOptions& baseOptions) const {
  Core::Comparison::ComparisonOptions options = baseOptions;
  // The test asks whether the switch was named, not whether it is on: a named false turns off a
  // base value of true.
  if (considerRowGaps) options.ConsiderRowGaps = *considerRowGaps;
  if (considerColumnGaps) options.ConsiderColumnGaps = *considerColumnGaps;
  if (compareByFormula) options.CompareByFormula = *compareByFormula;
  if (compareExtras) options.CompareExtras = *compareExtras;
  if (enableFuzzyNameMatching) options.EnableFuzzyNameMatching = *enableFuzzyNameMatching;
  if (detectMoves) options.DetectMoves = *detectMoves;
  return options;
}

}  // namespace Ruvex::Mcp
