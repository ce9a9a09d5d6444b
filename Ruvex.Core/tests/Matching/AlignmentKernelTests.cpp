// The tiled wavefront fill against the plain row-by-row recurrence: the last
// row, column 0 included, is what the linear-memory sweeps split on.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Ruvex.Core/Matching/AlignmentKernel.h"

using namespace Ruvex::Core::Matching;

namespace {

// AlignmentCosts reaches this table through an untyped context pointer, so it has to outlive the
// fill; the callback below casts it back.
struct KernelTestCosts {
  std::vector<std::vector<double>> match;
};

double KernelTestMatchCost(const void* context, int i, int j) {
  return static_cast<const KernelTestCosts*>(context)->match[i][j];
}

}  // namespace

// The seed is fixed, so a failing round can be repeated. Finite costs are small whole numbers,
// whose sums are exact in double, and that lets the two fills be compared for equality without a
// tolerance.
TEST(AlignmentKernel, TiledLastRowEqualsRowByRowOnRectanglesOfAnyShape) {
  std::mt19937 random(9);
  for (int round = 0; round < 120; ++round) {
    const int rows = 1 + static_cast<int>(random() % 300), cols = 1 + static_cast<int>(random() % 300);
    KernelTestCosts table;
    table.match.assign(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(cols)));
    for (auto& row : table.match)
      for (auto& x : row) x = random() % 7 == 0 ? Infinity : static_cast<double>(random() % 12);
    AlignmentCosts costs;
    costs.N = rows, costs.M = cols;
    costs.MatchCostFn = &KernelTestMatchCost;
    costs.Context = &table;
    for (int i = 0; i < rows; ++i) costs.GapA.push_back(1.0 + random() % 6);
    for (int j = 0; j < cols; ++j) costs.GapB.push_back(1.0 + random() % 6);
    std::vector<int> aIndex(static_cast<std::size_t>(rows)), bIndex(static_cast<std::size_t>(cols));
    std::vector<std::int64_t> matchPosition(static_cast<std::size_t>(rows)),
        leftPosition(static_cast<std::size_t>(rows) + 1);
    // Positions fall by row, odd for matches and even for steps to the left: with 3 rows,
    // matchPosition is 5, 3, 1 and leftPosition is 6, 4, 2, 0.
    leftPosition[0] = 2LL * rows;
    for (int i = 0; i < rows; ++i) {
      aIndex[i] = i;
      matchPosition[i] = 2LL * (rows - i) - 1;
      leftPosition[i + 1] = 2LL * (rows - i - 1);
    }
    for (int j = 0; j < cols; ++j) bIndex[j] = j;
    const AlignmentRectangle rect{&costs,
                                  rows,
                                  cols,
                                  aIndex.data(),
                                  costs.GapA.data(),
                                  matchPosition.data(),
                                  leftPosition.data(),
                                  bIndex.data(),
                                  costs.GapB.data()};

    std::vector<AlignmentScore> expected(static_cast<std::size_t>(cols) + 1), cur(expected.size());
    FillTopBoundary(rect, AlignmentScore{}, expected.data());
    // Both fills start from the same top boundary, so it must be copied before the loop below
    // overwrites expected.
    std::vector<AlignmentScore> tiled = expected, left(static_cast<std::size_t>(rows) + 1);
    for (int r = 1; r <= rows; ++r) {
      // Column 0 can only be reached from above: it adds the row's gap and keeps the other three
      // keys.
      cur[0] = {expected[0].Cost + costs.GapA[r - 1], expected[0].Matches, expected[0].Exact, expected[0].Position};
      ComputeRowSegment(rect, r, 0, cols, expected.data(), cur.data(), nullptr);
      // After the swap expected is the row just computed, so the loop ends with the last row in
      // it.
      std::swap(expected, cur);
    }
    FillLeftBoundary(rect, AlignmentScore{}, left.data());
    // Odd rounds pass true and even rounds false, so both settings face the same reference. The
    // last row replaces the top boundary in tiled.
    FillTiles(rect, 64, round % 2 == 1, tiled.data(), left.data(), nullptr, 0, {});
    ASSERT_EQ(tiled, expected) << rows << " x " << cols;
  }
}
