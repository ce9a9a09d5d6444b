// The columns of a tall sheet, counted in stretches of matched rows on several
// threads, against one walk down each on one thread: the same counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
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

// All column pairs counted in one walk along the matched rows, against a walk
// down each pair's columns: rows in order and moved, one-sided rows and
// columns, crossed column pairs, holes, comments and formulas.
TEST(CellTally, ColumnPairsCountedAlongTheRowsCountAsWalksDownThem) {
  struct Case {
    const char* Name;
    int Rows;
    bool Moved;  // rows paired out of order
    bool ByFormula;
    int Processors;
  } cases[] = {
      {"few rows", 40, false, false, 1},
      {"rows moved", 300, true, false, 1},
      {"by formula", 300, false, true, 1},
      {"stretches of rows", 20'000, false, false, 4},
      {"stretches of moved rows", 20'000, true, true, 4},
  };
  constexpr int ColumnsA = 6, ColumnsB = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::mt19937 random(5);
    const auto side = [&](int columns, int salt) {
      std::vector<Cell> cells;
      for (int r = 0; r < c.Rows; ++r)
        for (int col = 0; col < columns; ++col) {
          if (random() % 9 == 0) continue;  // a hole
          const std::string text = "t" + std::to_string((r * 3 + col + (random() % 11 == 0 ? salt : 0)) % 23);
          std::optional<std::string> comment, formula;
          if (random() % 17 == 0) comment = random() % 2 ? "n" : "m";
          if (random() % 13 == 0) formula = random() % 2 ? "=1" : "=2";
          cells.emplace_back(r, col, text, comment, formula);
        }
      return cells;
    };
    const auto sheetA = FromCells("S", side(ColumnsA, 1));
    const auto sheetB = FromCells("S", side(ColumnsB, 2));
    const SheetGrid gridA(sheetA), gridB(sheetB);
    // Every 7th row of A and every 5th of B one-sided; the others paired in
    // order, or in order but for a block moved to the front.
    std::vector<int> pairedA, pairedB;
    Pairing rows;
    for (int r = 0; r < c.Rows; ++r) {
      if (r % 7 == 3)
        rows.push_back({r, -1});
      else
        pairedA.push_back(r);
      if (r % 5 == 1)
        rows.push_back({-1, r});
      else
        pairedB.push_back(r);
    }
    const std::size_t paired = std::min(pairedA.size(), pairedB.size());
    if (c.Moved)
      std::rotate(pairedB.begin(), pairedB.begin() + static_cast<std::ptrdiff_t>(paired / 3),
                  pairedB.begin() + static_cast<std::ptrdiff_t>(paired));
    for (std::size_t k = 0; k < paired; ++k) rows.push_back({pairedA[k], pairedB[k]});
    const MatchedLines matched = MatchedLines::Of(rows);
    ASSERT_EQ(matched.Monotone(), !c.Moved);
    // Crossed pairs, a one-sided column on each side, and an empty B column.
    const Pairing columns = {{0, 0}, {1, 2}, {2, 1}, {3, -1}, {-1, 3}, {4, 4}, {5, 6}, {-1, 5}};
    std::vector<CellTally::Counts> all;
    {
      const ProcessorCount::Override processors(c.Processors);
      all = CellTally::ColumnPairsByRows(gridA, gridB, columns, matched, c.ByFormula);
    }
    ASSERT_EQ(all.size(), columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "pair " << k);
      CellTally::Counts walked;
      if (columns[k].A >= 0 && columns[k].B >= 0)
        walked = CellTally::ColumnPair(gridA, gridB, columns[k].A, columns[k].B, matched, c.ByFormula);
      EXPECT_EQ(all[k].Agree, walked.Agree);
      EXPECT_EQ(all[k].Differ, walked.Differ);
    }
  }
}
