#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "Ruvex.Core/Matching/AlignmentCosts.h"
#include "Ruvex.Core/Matching/CheapestGapSums.h"

using Ruvex::Core::Matching::CheapestGapSums;
using Ruvex::Core::Matching::Infinity;

namespace {
// The sums as one full sort gives them.
std::vector<double> FullSortSums(const std::vector<double>& gaps) {
  std::vector<double> sums(gaps.size() + 1, 0.0);
  std::copy(gaps.begin(), gaps.end(), sums.begin() + 1);
  std::sort(sums.begin() + 1, sums.end());
  for (std::size_t k = 1; k < sums.size(); ++k) sums[k] += sums[k - 1];
  return sums;
}

bool SameBits(double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); }
}  // namespace

// Every sum is bit for bit the full sort's, whichever sums are read first.
TEST(CheapestGapSums, EverySumIsTheFullSortsInAnyOrderOfReading) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> cost(0.0, 5.0);
  auto gapsOf = [&](int count, int kind) {
    std::vector<double> gaps(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < gaps.size(); ++k) {
      gaps[k] = cost(random);
      if (kind == 1) gaps[k] = std::floor(gaps[k]);  // many equal costs
      if (kind == 2 && k % 7 == 0) gaps[k] = k % 2 ? Infinity : -0.0;
      if (kind == 3 && k % 1'000 == 0) gaps[k] = std::numeric_limits<double>::quiet_NaN();
    }
    return gaps;
  };
  for (const int count : {0, 1, 500, 5'000, 100'000})
    for (int kind = 0; kind < 4; ++kind) {
      const std::vector<double> gaps = gapsOf(count, kind);
      const std::vector<double> expected = FullSortSums(gaps);
      // Reads as the band asks them: a few near the start, a walk outwards,
      // then a binary search over the whole side.
      std::vector<long long> reads{-1, 0, 3, 150, 151, 2'000, count / 2, count, count + 1, 40, count - 1};
      for (int k = 0; k < 20; ++k)
        reads.push_back(static_cast<long long>(random() % static_cast<std::uint64_t>(count + 2)));
      CheapestGapSums sums(gaps);
      for (const long long at : reads) {
        const double want = at < 0 || at > count ? Infinity : expected[static_cast<std::size_t>(at)];
        EXPECT_TRUE(SameBits(sums.Sum(at), want)) << count << " gaps, kind " << kind << ", sum of " << at;
      }
    }
}
