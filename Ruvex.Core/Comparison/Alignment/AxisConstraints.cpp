#include "Ruvex.Core/Comparison/Alignment/AxisConstraints.h"

#include <cstdint>
#include <unordered_set>

namespace Ruvex::Core::Comparison {

namespace {
std::uint64_t PairKey(int a, int b) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}
}  // namespace

std::optional<AxisConstraints> AxisConstraints::FromOptions(const ComparisonOptions& options, Axis axis) {
  const PinMap& pins = axis == Axis::Row ? options.RowPins : options.ColumnPins;
  const AntiPinList& antiPins = axis == Axis::Row ? options.RowAntiPins : options.ColumnAntiPins;
  if (pins.empty() && antiPins.empty()) return std::nullopt;
  AxisConstraints constraints;
  constraints.Pins.assign(pins.begin(), pins.end());  // the map is ordered by A
  if (!antiPins.empty()) {
    auto a = std::make_shared<std::set<int>>();
    auto b = std::make_shared<std::set<int>>();
    for (const AntiPin& antiPin : antiPins) {
      if (antiPin.A()) a->insert(*antiPin.A());
      if (antiPin.B()) b->insert(*antiPin.B());
    }
    constraints.AntiPinnedA = std::move(a);
    constraints.AntiPinnedB = std::move(b);
  }
  constraints.Forbidden = BuildForbidden(antiPins);
  return constraints;
}

AxisConstraints::ForbiddenFn AxisConstraints::BuildForbidden(const AntiPinList& antiPins) {
  if (antiPins.empty()) return {};
  struct Sets {
    std::unordered_set<std::uint64_t> pairs;
    std::unordered_set<int> wholeA, wholeB;
  };
  auto sets = std::make_shared<Sets>();
  for (const AntiPin& antiPin : antiPins) {
    if (antiPin.A() && antiPin.B())
      sets->pairs.insert(PairKey(*antiPin.A(), *antiPin.B()));
    else if (antiPin.A())
      sets->wholeA.insert(*antiPin.A());
    else
      sets->wholeB.insert(*antiPin.B());
  }
  return [sets = std::shared_ptr<const Sets>(std::move(sets))](int a, int b) {
    return sets->wholeA.contains(a) || sets->wholeB.contains(b) || sets->pairs.contains(PairKey(a, b));
  };
}

}  // namespace Ruvex::Core::Comparison
