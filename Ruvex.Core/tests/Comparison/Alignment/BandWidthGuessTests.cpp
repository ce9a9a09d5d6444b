// The band width guessed from lines that occur once on each side: it covers
// how far the alignment strays, is left out where it would say nothing, and
// the band it proposes gives the full table's answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/BandWidthGuess.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Matching/TableEditDistanceMatcher.h"
#include "Ruvex.Core/tests/Comparison/SheetBuilder.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Matching::TableEditDistanceMatcher;
using Ruvex::Core::Model::Cell;

namespace {

// Rows "r<k>c<c>" in A; in B rows [from, from + length) moved down behind row
// `to`, and with `edited` one cell of every row changed, so that no row
// comes through whole.
std::pair<SheetGrid, SheetGrid> GuessMovedBlockGrids(int rows, int from, int length, int to, int columns = 3,
                                                     bool edited = false) {
  std::vector<int> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  std::rotate(order.begin() + from, order.begin() + from + length, order.begin() + to);
  std::vector<Cell> cellsA, cellsB;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int source = order[static_cast<std::size_t>(r)];
      cellsA.emplace_back(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
      cellsB.emplace_back(r, c,
                          edited && c == source * 7 % columns ? "edit" + std::to_string(source)
                                                              : "r" + std::to_string(source) + "c" + std::to_string(c));
    }
  return {SheetGrid(SheetBuilder::FromCells(cellsA)), SheetGrid(SheetBuilder::FromCells(cellsB))};
}

}  // namespace

class BandWidthGuessOfLines : public ::testing::TestWithParam<std::pair<int, bool>> {};

// Narrow lines anchor whole; wide ones with a cell of each changed anchor by slices.
INSTANTIATE_TEST_SUITE_P(NarrowAndWide, BandWidthGuessOfLines,
                         ::testing::Values(std::pair{3, false}, std::pair{64, true}));

TEST_P(BandWidthGuessOfLines, CoversAMovedBlockAndTheBandProvesIt) {
  const auto [columns, edited] = GetParam();
  const auto [a, b] = GuessMovedBlockGrids(1200, 200, 80, 900, columns, edited);
  ProductLineCostModel model(ComparisonOptions{}, true);
  const auto problem = model.Build(Axis::Row, a, b, nullptr);
  const long long guess = BandWidthGuess::For(problem.LinesA, problem.LinesB);
  EXPECT_GE(guess, 80);
  EXPECT_LT(guess, 128);  // narrower than the widening would reach (16, 64, 256)

  auto matcher = [&](bool band) {
    auto m = std::make_unique<TableEditDistanceMatcher<LineRef>>(problem.GapA, problem.GapB, problem.Diff);
    m->AllowGainlessMatch = problem.AllowGainlessMatch;
    m->DiffRows = problem.DiffRows;
    m->UseBand = band;
    return m;
  };
  const Pairing full = matcher(false)->MakePairs(problem.LinesA, problem.LinesB);
  // At every processor count the band stays cheaper than the full table.
  for (const int processors : {1, 2, 4}) {
    Ruvex::Core::Common::ProcessorCount::Override count(processors);
    auto guessed = matcher(true);
    std::vector<int> upperEdges;
    guessed->OutFloors = [&](std::span<const LineRef> x, std::span<const LineRef> y, int kLo, int kHi) {
      upperEdges.push_back(kHi);
      return problem.OutFloors(x, y, kLo, kHi);
    };
    guessed->BandWidthGuess = &BandWidthGuess::For;
    bool fellThrough = false;
    guessed->LowMemoryMatcher = [&](std::span<const LineRef>, std::span<const LineRef>) {
      fellThrough = true;
      return Pairing{};
    };
    const Pairing answer = guessed->MakePairs(problem.LinesA, problem.LinesB);
    EXPECT_FALSE(fellThrough) << processors;
    EXPECT_EQ(upperEdges, std::vector<int>{static_cast<int>(guess)}) << processors;  // one attempt, at the guess
    EXPECT_EQ(answer, full) << processors;
  }
}

TEST(BandWidthGuess, NoGuessWhereItWouldSayNothing) {
  ProductLineCostModel model(ComparisonOptions{}, true);
  // Short lists; the same rows in the same order; rows all alike (no anchor).
  const auto [shortA, shortB] = GuessMovedBlockGrids(600, 100, 80, 500);
  const auto [sameA, sameB] = GuessMovedBlockGrids(1100, 0, 0, 0);
  std::vector<Cell> alike;
  for (int r = 0; r < 1100; ++r) alike.emplace_back(r, 0, "x");
  const SheetGrid alikeA(SheetBuilder::FromCells(alike)), alikeB(SheetBuilder::FromCells(alike));
  for (const auto& [a, b] : {std::pair{&shortA, &shortB}, std::pair{&sameA, &sameB}, std::pair{&alikeA, &alikeB}}) {
    const auto problem = model.Build(Axis::Row, *a, *b, nullptr);
    EXPECT_EQ(BandWidthGuess::For(problem.LinesA, problem.LinesB), 0);
  }
}

// Long lists are hashed and sorted on the pool: the same guess as in turn,
// with rows repeated (never anchors) among unique ones and a moved block.
TEST(BandWidthGuess, SameGuessAtOneAndFourProcessors) {
  std::vector<int> order(20000);
  std::iota(order.begin(), order.end(), 0);
  std::rotate(order.begin() + 3000, order.begin() + 3150, order.begin() + 15000);
  std::vector<Cell> cellsA, cellsB;
  for (int r = 0; r < 20000; ++r)
    for (int c = 0; c < 3; ++c) {
      cellsA.emplace_back(r, c, "r" + std::to_string(r % 13000) + "c" + std::to_string(c));
      cellsB.emplace_back(r, c,
                          "r" + std::to_string(order[static_cast<std::size_t>(r)] % 13000) + "c" + std::to_string(c));
    }
  const SheetGrid a(SheetBuilder::FromCells(cellsA)), b(SheetBuilder::FromCells(cellsB));
  ProductLineCostModel model(ComparisonOptions{}, true);
  const auto problem = model.Build(Axis::Row, a, b, nullptr);
  long long guesses[2] = {};
  for (const int processors : {1, 4}) {
    Ruvex::Core::Common::ProcessorCount::Override count(processors);
    guesses[processors > 1] = BandWidthGuess::For(problem.LinesA, problem.LinesB);
  }
  EXPECT_GE(guesses[0], 150);
  EXPECT_EQ(guesses[0], guesses[1]);
}
