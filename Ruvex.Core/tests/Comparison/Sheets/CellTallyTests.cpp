// The columns of a tall sheet, counted in stretches of matched rows on several
// threads, against one walk down each on one thread: the same counts.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Sheets/CellTally.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Common::ProcessorCount;
using Ruvex::Core::Matching::Pairing;

namespace {

struct TallPair {
  const char* Name;
  int RowsA, RowsB;
  int OnlyAEvery, OnlyBEvery;  // every n-th row one-sided (0: none)
  int HoleEvery;               // every n-th cell left out (0: none)
};

bool Every(int r, int n) { return n > 0 && r % n == n - 1; }

// Two columns of short texts, alike in every other row; B's matched rows hold
// A's texts, every 13th changed, its one-sided rows texts of their own.
std::vector<Cell> TallCells(const TallPair& pair, bool sideB, const std::vector<int>& sourceRow) {
  std::vector<Cell> cells;
  const int rows = sideB ? pair.RowsB : pair.RowsA;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 2; ++c) {
      if (Every(r + 3 * c + (sideB ? 1 : 0), pair.HoleEvery)) continue;
      const int from = sideB ? sourceRow[static_cast<std::size_t>(r)] : r;
      std::string text =
          from < 0 ? "b" + std::to_string(r % 17) : "v" + std::to_string((from * 7 + c * (from % 2)) % 11);
      if (sideB && from >= 0 && from % 13 == c) text += "x";
      cells.emplace_back(r, c, text);
    }
  return cells;
}

}  // namespace

TEST(CellTally, TallColumnsCountedInStretchesCountAsOneWalk) {
  const TallPair pairs[] = {
      {"every row matched", 70'000, 70'000, 0, 0, 0},
      {"one-sided rows on both sides", 70'000, 71'000, 7, 5, 0},
      {"cells left out", 80'000, 80'000, 0, 0, 6},
      {"one-sided rows and cells left out", 86'000, 83'000, 4, 9, 8},
  };
  for (const TallPair& pair : pairs) {
    SCOPED_TRACE(pair.Name);
    // The rows in order, one-sided ones between the matched.
    Pairing rows;
    std::vector<int> sourceRow;
    for (int a = 0, b = 0; a < pair.RowsA || b < pair.RowsB;) {
      if (a < pair.RowsA && (b >= pair.RowsB || Every(a, pair.OnlyAEvery))) {
        rows.push_back({a++, -1});
      } else if (a >= pair.RowsA || Every(b, pair.OnlyBEvery)) {
        rows.push_back({-1, b++});
        sourceRow.push_back(-1);
      } else {
        rows.push_back({a, b++});
        sourceRow.push_back(a++);
      }
    }
    const auto sheetA = FromCells("S", TallCells(pair, false, sourceRow));
    const auto sheetB = FromCells("S", TallCells(pair, true, sourceRow));
    const SheetGrid gridA(sheetA), gridB(sheetB);
    const MatchedLines matched = MatchedLines::Of(rows);
    ASSERT_TRUE(matched.Monotone());
    for (const auto& [a, b] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
      SCOPED_TRACE(testing::Message() << "columns " << a << " and " << b);
      ASSERT_GE(gridA.Column(a).size() + gridB.Column(b).size(), 2 * CellTally::SplitCells);
      CellTally::Counts one, many;
      {
        const ProcessorCount::Override processors(1);
        one = CellTally::ColumnPair(gridA, gridB, a, b, matched, false);
      }
      {
        const ProcessorCount::Override processors(8);
        many = CellTally::ColumnPair(gridA, gridB, a, b, matched, false);
      }
      EXPECT_GT(one.Agree, 0);
      EXPECT_GT(one.Differ, 0);
      EXPECT_EQ(many.Agree, one.Agree);
      EXPECT_EQ(many.Differ, one.Differ);
    }
  }
}
