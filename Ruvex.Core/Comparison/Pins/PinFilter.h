#pragma once
// Pins on an axis that is not aligned (no inserted or deleted lines) mean
// nothing: they are dropped before validation and alignment.

#include "Ruvex.Core/Comparison/ComparisonOptions.h"

namespace Ruvex::Core::Comparison {

class PinFilter {
 public:
  // The options with the pins and anti-pins of every fixed axis emptied; the
  // options themselves when there is nothing to drop.
  static ComparisonOptions DropOnFixedAxes(const ComparisonOptions& options);
  static bool HasRowPins(const ComparisonOptions& options) noexcept;
  static bool HasColumnPins(const ComparisonOptions& options) noexcept;
  // Also the pins that a book comparison keeps per sheet.
  static bool HasRowPinsOnAnySheet(const ComparisonOptions& options) noexcept;
  static bool HasColumnPinsOnAnySheet(const ComparisonOptions& options) noexcept;
};

}  // namespace Ruvex::Core::Comparison
