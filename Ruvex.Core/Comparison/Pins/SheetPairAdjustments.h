#pragma once
// What the user adjusted for one sheet pair before a comparison: row and
// column weights, pins and anti-pins; and how they enter the options.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Pins/SheetPins.h"
#include "Ruvex.Core/Comparison/Pins/SheetWeightFactors.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison {

struct SheetPairAdjustments;
// Keyed by (A sheet index, B sheet index) in the two books' sheet lists.
using SheetPairAdjustmentsMap = std::map<std::pair<int, int>, SheetPairAdjustments>;

struct SheetPairAdjustments {
  SheetWeightFactors Weights;
  SheetPins Pins;

  static const SheetPairAdjustments& Empty();

  bool HasWeights() const noexcept;
  bool HasPins() const noexcept;
  bool IsEmpty() const noexcept { return !HasWeights() && !HasPins(); }

  // For a book comparison: the adjustments of every matched pair go into the
  // per-sheet maps, keyed by the A sheet's name. Unchanged options when no
  // matched pair has adjustments.
  static ComparisonOptions ApplyPerSheet(const ComparisonOptions& options,
                                         std::span<const Matching::Correspondence> pairing,
                                         std::span<const std::string> sheetNamesA,
                                         const SheetPairAdjustmentsMap& adjustments);
  // For a single sheet comparison: this pair's weights and pins replace the
  // options' own; the per-sheet maps stay as they were.
  ComparisonOptions ApplyDirect(const ComparisonOptions& options) const;
  // The pins without those of fixed axes; nullopt when nothing is left.
  static std::optional<SheetPins> FilterPins(const SheetPins& pins, const ComparisonOptions& options);

  std::string ToString() const;
  friend bool operator==(const SheetPairAdjustments&, const SheetPairAdjustments&) = default;
};

}  // namespace Ruvex::Core::Comparison
