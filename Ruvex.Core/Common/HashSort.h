#pragma once
// Sorts items led by a well-mixed 64-bit hash, as std::sort by operator<
// would, at the cost of two or three radix passes for long lists.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Ruvex.Core/Common/RadixSort.h"

namespace Ruvex::Core::Common {

// Sorts `items` by operator<, which must order by hashOf(item) first, with
// `spare` as the second buffer (resized, so reserve it where its allocation
// matters). The radix passes take only the hashes' top bits, about two more
// than the list's length needs, which leaves few items a run of equal top
// bits; every longer run is then sorted whole, so that hashes that collide
// there, by chance or by design, cost n log n at most.
template <class Item, class HashOf>
void SortByMixedHash(std::vector<Item>& items, std::vector<Item>& spare, HashOf hashOf) {
  constexpr std::size_t RadixFrom = 4'096;
  if (items.size() < RadixFrom) {
    std::sort(items.begin(), items.end());
    return;
  }
  constexpr int DigitBits = 11;
  const int bits = std::min(64, (RadixBitsFor(items.size()) + 2 + DigitBits - 1) / DigitBits * DigitBits);
  const int low = 64 - bits;
  spare.resize(items.size());
  const Item* sorted = RadixSortByKey(items.data(), spare.data(), items.size(), low, bits,
                                      [&](const Item& item) { return static_cast<std::uint64_t>(hashOf(item)); });
  if (sorted != items.data()) std::copy(sorted, sorted + items.size(), items.data());
  auto top = [&](std::size_t k) { return static_cast<std::uint64_t>(hashOf(items[k])) >> low; };
  for (std::size_t k = 0; k < items.size();) {
    std::size_t end = k + 1;
    while (end < items.size() && top(end) == top(k)) ++end;
    if (end - k > 1)
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(k), items.begin() + static_cast<std::ptrdiff_t>(end));
    k = end;
  }
}

}  // namespace Ruvex::Core::Common
