/*
 * Compares SortByMixedHash with std::sort on shuffled lists of hash and number pairs, from short
 * to long and from distinct to equal hashes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/HashSort.h"

using Ruvex::Core::Common::SortByMixedHash;

namespace {
using Hashed = std::pair<std::uint64_t, int>;

// Each step can be undone, so different inputs never give equal results; cases that want repeated
// hashes must produce them on purpose.
std::uint64_t Mixed(std::uint64_t x) {
  x ^= x >> 33, x *= 0xFF51AFD7ED558CCDull, x ^= x >> 33;
  return x;
}
}  // namespace

// The one order std::sort gives, for lists below and above the radix's
// threshold, with repeated hashes and with hashes that share their top bits.
TEST(HashSort, SortsAsStdSortWhateverTheHashesShare) {
  struct Case {
    const char* name;
    int count;
    std::uint64_t (*hash)(int k);
  };
  // In "repeated", 97 hashes are shared by about 515 items each. "same top bits" fixes the upper
  // 16 bits and varies the lower 48. "extremes" mixes all-ones hashes with 0, 1 and 2.
  const Case cases[] = {
      {"short", 1'000, [](int k) { return Mixed(static_cast<std::uint64_t>(k)); }},
      {"mixed", 100'000, [](int k) { return Mixed(static_cast<std::uint64_t>(k)); }},
      {"repeated", 50'000, [](int k) { return Mixed(static_cast<std::uint64_t>(k % 97)); }},
      {"same top bits", 30'000,
       [](int k) { return (std::uint64_t{0xABCD} << 48) | Mixed(static_cast<std::uint64_t>(k)) >> 16; }},
      {"all equal", 10'000, [](int) -> std::uint64_t { return 42; }},
      {"extremes", 20'000, [](int k) { return k % 2 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(k % 3); }},
  };
  // The fixed seed makes a failing order repeatable.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    std::vector<Hashed> items;
    // The number k is unique, so even items with equal hashes have one right order, by k.
    for (int k = 0; k < c.count; ++k) items.emplace_back(c.hash(k), k);
    std::shuffle(items.begin(), items.end(), random);
    std::vector<Hashed> expected = items, spare;
    std::sort(expected.begin(), expected.end());
    SortByMixedHash(items, spare, [](const Hashed& item) { return item.first; });
    EXPECT_EQ(items, expected) << c.name;
  }
}
