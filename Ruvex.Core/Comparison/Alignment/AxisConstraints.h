#pragma once
// The pins and anti-pins of one axis as the aligner uses them: it splits the
// axis at the pins, asks Forbidden inside each segment, and keeps anti-pinned
// lines out of its empty-run compression.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Pins/AntiPin.h"

namespace Ruvex::Core::Comparison {

struct AxisConstraints {
  // True when an anti-pin forbids aligning A line a with B line b.
  using ForbiddenFn = std::function<bool(int a, int b)>;

  // (A, B), ascending A; empty when the axis has anti-pins only.
  std::vector<std::pair<int, int>> Pins;
  // Empty when the axis has no anti-pins.
  ForbiddenFn Forbidden;
  // Every index an anti-pin names; null when the axis has no anti-pins.
  std::shared_ptr<const std::set<int>> AntiPinnedA;
  std::shared_ptr<const std::set<int>> AntiPinnedB;

  // nullopt when the axis has neither pins nor anti-pins.
  static std::optional<AxisConstraints> FromOptions(const ComparisonOptions& options, Axis axis);
  // Empty for an empty list.
  static ForbiddenFn BuildForbidden(const AntiPinList& antiPins);
};

}  // namespace Ruvex::Core::Comparison
