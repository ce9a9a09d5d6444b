#pragma once
// A stable least-significant-digit radix sort by a range of bits of an
// integer key, for long lists of small items. Digits are 11 bits wide: the
// scatter of a pass then writes to at most 2048 places at once, whose cache
// lines stay in the cache.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Ruvex::Core::Common {

// Sorts `count` items of `from` by bits [low, low + bits) of keyOf(item),
// stably, with `to` (room for `count` items) as the second buffer. Returns the
// buffer that holds the sorted items. A digit that every item shares costs no
// pass.
template <class Item, class KeyOf>
Item* RadixSortByKey(Item* from, Item* to, std::size_t count, int low, int bits, KeyOf keyOf) {
  constexpr int DigitBits = 11;
  constexpr std::size_t Buckets = std::size_t{1} << DigitBits;
  const int passes = (bits + DigitBits - 1) / DigitBits;
  std::vector<std::size_t> counts(static_cast<std::size_t>(passes) * Buckets, 0);
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint64_t key = static_cast<std::uint64_t>(keyOf(from[k])) >> low;
    for (int p = 0; p < passes; ++p)
      ++counts[static_cast<std::size_t>(p) * Buckets + ((key >> (p * DigitBits)) & (Buckets - 1))];
  }
  for (int p = 0; p < passes; ++p) {
    std::size_t* digit = counts.data() + static_cast<std::size_t>(p) * Buckets;
    if (std::find(digit, digit + Buckets, count) != digit + Buckets) continue;
    std::size_t start = 0;
    for (std::size_t d = 0; d < Buckets; ++d) start += std::exchange(digit[d], start);
    const int shift = low + p * DigitBits;
    for (std::size_t k = 0; k < count; ++k)
      to[digit[(static_cast<std::uint64_t>(keyOf(from[k])) >> shift) & (Buckets - 1)]++] = from[k];
    std::swap(from, to);
  }
  return from;
}

// Bits that values up to `largest` (not below 0) take; at least 1.
inline int RadixBitsFor(std::uint64_t largest) noexcept {
  int bits = 1;
  while (bits < 64 && (largest >> bits) != 0) ++bits;
  return bits;
}

}  // namespace Ruvex::Core::Common
