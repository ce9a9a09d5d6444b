/*
 * Tells whether options carry pins or anti-pins on an axis, and clears those of an axis whose gaps
 * are not considered. Rows and columns are handled alike but independently.
 */
#include "Ruvex.Core/Comparison/Pins/PinFilter.h"

namespace Ruvex::Core::Comparison {

bool PinFilter::HasRowPins(const ComparisonOptions& options) noexcept {
  return !options.RowPins.empty() || !options.RowAntiPins.empty();
}

bool PinFilter::HasColumnPins(const ComparisonOptions& options) noexcept {
  return !options.ColumnPins.empty() || !options.ColumnAntiPins.empty();
}

bool PinFilter::HasRowPinsOnAnySheet(const ComparisonOptions& options) noexcept {
  if (HasRowPins(options)) return true;
  // A sheet that has nothing but anti-pins counts too.
  for (const auto& [sheet, pins] : options.PerSheetPins)
    if (!pins.RowPins.empty() || !pins.RowAntiPins.empty()) return true;
  return false;
}

bool PinFilter::HasColumnPinsOnAnySheet(const ComparisonOptions& options) noexcept {
  if (HasColumnPins(options)) return true;
  for (const auto& [sheet, pins] : options.PerSheetPins)
    if (!pins.ColumnPins.empty() || !pins.ColumnAntiPins.empty()) return true;
  return false;
}

ComparisonOptions PinFilter::DropOnFixedAxes(const ComparisonOptions& options) {
  // Edits a copy, so the caller's options keep their pins. PerSheetPins pass through as they are;
  // SheetPairAdjustments::FilterPins does this job for the pins of a sheet pair.
  ComparisonOptions result = options;
  if (!options.ConsiderRowGaps && HasRowPins(options)) {
    result.RowPins = PinMap::Empty();
    result.RowAntiPins = AntiPinList::Empty();
  }
  if (!options.ConsiderColumnGaps && HasColumnPins(options)) {
    result.ColumnPins = PinMap::Empty();
    result.ColumnAntiPins = AntiPinList::Empty();
  }
  return result;
}

}  // namespace Ruvex::Core::Comparison
