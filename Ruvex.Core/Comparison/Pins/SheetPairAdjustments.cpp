/*
 * Carries the weights and pins set for a sheet pair into comparison options. ApplyPerSheet
 * collects them for a whole book into maps keyed by sheet name, while ApplyDirect writes one
 * pair's adjustments over the options' own. Both send pins through FilterPins first, so pins on an
 * axis without gaps do not get in, and both return a new value and leave their input alone.
 */
#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

const SheetPairAdjustments& SheetPairAdjustments::Empty() {
  static const SheetPairAdjustments empty;
  return empty;
}

bool SheetPairAdjustments::HasWeights() const noexcept {
  return !Weights.ColumnFactorsA.empty() || !Weights.ColumnFactorsB.empty() || !Weights.RowFactorsA.empty() ||
         !Weights.RowFactorsB.empty();
}

bool SheetPairAdjustments::HasPins() const noexcept {
  return !Pins.RowPins.empty() || !Pins.ColumnPins.empty() || !Pins.RowAntiPins.empty() || !Pins.ColumnAntiPins.empty();
}

// Rows and columns are cleared separately, so column pins survive when just the row gaps are off.
// The result is nullopt also when there were no pins to begin with.
std::optional<SheetPins> SheetPairAdjustments::FilterPins(const SheetPins& pins, const ComparisonOptions& options) {
  SheetPins filtered = pins;
  if (!options.ConsiderRowGaps) {
    filtered.RowPins = PinMap::Empty();
    filtered.RowAntiPins = AntiPinList::Empty();
  }
  if (!options.ConsiderColumnGaps) {
    filtered.ColumnPins = PinMap::Empty();
    filtered.ColumnAntiPins = AntiPinList::Empty();
  }
  if (filtered.RowPins.empty() && filtered.ColumnPins.empty() && filtered.RowAntiPins.empty() &&
      filtered.ColumnAntiPins.empty())
    return std::nullopt;
  return filtered;
}

ComparisonOptions SheetPairAdjustments::ApplyPerSheet(const ComparisonOptions& options,
                                                      std::span<const Matching::Correspondence> pairing,
                                                      std::span<const std::string> sheetNamesA,
                                                      const SheetPairAdjustmentsMap& adjustments) {
  // The maps are copied at the first adjustment that needs them. A map that gets no entry is not
  // rebuilt, so the result goes on using the one from the options.
  std::optional<std::map<std::string, SheetWeightFactors>> weights;
  std::optional<std::map<std::string, SheetPins>> pins;
  for (const auto& c : pairing) {
    if (!c.IsMatched()) continue;
    const auto it = adjustments.find({c.A, c.B});
    if (it == adjustments.end()) continue;
    // Checked after the lookup, so a matched pair without adjustments needs no name. The cast
    // turns a negative index into a huge one, which fails here as well.
    if (static_cast<std::size_t>(c.A) >= sheetNamesA.size())
      throw Common::ArgumentOutOfRangeException("sheetNamesA", "The pairing names an A sheet beyond the names given.");
    const std::string& key = sheetNamesA[c.A];
    const SheetPairAdjustments& adjustment = it->second;
    if (adjustment.HasWeights()) {
      // Starts from the entries already in the options: other sheets keep theirs, and an entry
      // under the same name is replaced.
      if (!weights) weights = *options.PerSheetWeightFactors;
      (*weights)[key] = adjustment.Weights;
    }
    if (auto filtered = FilterPins(adjustment.Pins, options)) {
      if (!pins) pins = *options.PerSheetPins;
      (*pins)[key] = std::move(*filtered);
    }
  }
  if (!weights && !pins) return options;
  ComparisonOptions result = options;
  if (weights) result.PerSheetWeightFactors = PerSheetWeightFactorsMap(std::move(*weights));
  if (pins) result.PerSheetPins = PerSheetPinsMap(std::move(*pins));
  return result;
}

ComparisonOptions SheetPairAdjustments::ApplyDirect(const ComparisonOptions& options) const {
  // When no pin survives the filter, the empty set still overwrites the options' own pins, so they
  // cannot leak into this pair's comparison.
  const SheetPins pins = FilterPins(Pins, options).value_or(SheetPins::Empty());
  ComparisonOptions result = options;
  result.ColumnWeightFactorsA = Weights.ColumnFactorsA;
  result.ColumnWeightFactorsB = Weights.ColumnFactorsB;
  result.RowWeightFactorsA = Weights.RowFactorsA;
  result.RowWeightFactorsB = Weights.RowFactorsB;
  result.RowPins = pins.RowPins;
  result.ColumnPins = pins.ColumnPins;
  result.RowAntiPins = pins.RowAntiPins;
  result.ColumnAntiPins = pins.ColumnAntiPins;
  return result;
}

std::string SheetPairAdjustments::ToString() const {
  const auto b = [](bool v) { return v ? "True" : "False"; };
  return "SheetPairAdjustments { Weights = " + Weights.ToString() + ", Pins = " + Pins.ToString() +
         ", IsEmpty = " + b(IsEmpty()) + ", HasWeights = " + b(HasWeights()) + ", HasPins = " + b(HasPins()) + " }";
}

}  // namespace Ruvex::Core::Comparison
