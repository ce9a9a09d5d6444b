#pragma once
// The fixed order in which the items of one chart difference are listed: title,
// axis titles, series by series, data labels, label ranges, then shapes.

#include <algorithm>
#include <array>
#include <vector>

#include "Ruvex.Core/Comparison/Objects/ChartItemDiff.h"

namespace Ruvex::Core::Comparison {

class ChartItemOrder {
 public:
  using SortKey = std::array<int, 4>;

  // Fails with std::out_of_range for a kind outside the enum.
  static SortKey Key(const ChartItemDiff& item);

  // Stable sort of any element by the key of its item.
  template <class T, class GetItem>
  static std::vector<T> Sort(std::vector<T> items, GetItem item) {
    std::vector<std::pair<SortKey, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(Key(item(items[i])), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<T> out;
    out.reserve(items.size());
    for (const auto& k : keys) out.push_back(std::move(items[k.second]));
    return out;
  }

  static std::vector<ChartItemDiff> Sort(std::vector<ChartItemDiff> items) {
    return Sort(std::move(items), [](const ChartItemDiff& d) -> const ChartItemDiff& { return d; });
  }
};

}  // namespace Ruvex::Core::Comparison
