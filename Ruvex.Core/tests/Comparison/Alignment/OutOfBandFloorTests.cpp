// The band's answer, proven by the cost model's out-of-band floors, against
// the full table on random sheets whose cells carry comments and links: the
// floors must never overstate, or the band would accept a costlier path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Matching/TableEditDistanceMatcher.h"
#include "Ruvex.Core/tests/Comparison/SheetBuilder.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Matching::TableEditDistanceMatcher;
using Ruvex::Core::Model::Cell;

namespace {

std::vector<std::vector<Cell>> FloorTestRows(std::mt19937& random, int rows, int columns) {
  std::vector<std::vector<Cell>> result;
  for (int r = 0; r < rows; ++r) {
    std::vector<Cell> row;
    for (int c = 0; c < columns; ++c) {
      if (random() % 5 == 0) continue;
      std::optional<std::string> comment, link;
      if (random() % 2) comment = "note" + std::to_string(random() % 3);
      if (random() % 4 == 0) link = "#" + std::to_string(random() % 2);
      row.emplace_back(r, c, "v" + std::to_string(random() % 6), comment, std::nullopt, std::nullopt, link);
    }
    result.push_back(std::move(row));
  }
  return result;
}

// B: A's rows with blocks inserted and removed and contents changed, comments and links kept.
std::vector<std::vector<Cell>> FloorTestEdit(std::mt19937& random, std::vector<std::vector<Cell>> rows, int columns) {
  for (int e = 0; e < 3; ++e) {
    const int at = static_cast<int>(random() % (rows.size() + 1));
    const int length = 5 + static_cast<int>(random() % 30);
    if (random() % 2) {
      auto fresh = FloorTestRows(random, length, columns);
      rows.insert(rows.begin() + at, fresh.begin(), fresh.end());
    } else {
      rows.erase(rows.begin() + at, rows.begin() + std::min<int>(at + length, static_cast<int>(rows.size())));
    }
  }
  for (auto& row : rows)
    for (auto& cell : row)
      if (random() % 3 == 0)
        cell = Cell(cell.Row(), cell.Column(), "w" + std::to_string(random() % 6), cell.Comment(), std::nullopt,
                    std::nullopt, cell.Link());
  return rows;
}

std::shared_ptr<const Ruvex::Core::Model::Sheet> FloorTestSheet(const std::vector<std::vector<Cell>>& rows) {
  std::vector<Cell> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (const auto& cell : rows[r])
      cells.emplace_back(r, cell.Column(), cell.Content(), cell.Comment(), std::nullopt, std::nullopt, cell.Link());
  return SheetBuilder::FromCells(std::move(cells));
}

Pairing FloorTestAlign(const LineMatchingProblem& problem, bool band) {
  TableEditDistanceMatcher<LineRef> matcher(problem.GapA, problem.GapB, problem.Diff);
  matcher.AllowGainlessMatch = problem.AllowGainlessMatch;
  matcher.OutFloors = problem.OutFloors;
  matcher.DiffRows = problem.DiffRows;
  matcher.UseBand = band;
  return matcher.MakePairs(problem.LinesA, problem.LinesB);
}

}  // namespace

TEST(OutOfBandFloors, BandAnswersEqualTheFullTable) {
  std::mt19937 random(21);
  const int columns = 4;
  Pairing identityColumns;
  for (int c = 0; c < columns; ++c) identityColumns.push_back({c, c});
  for (int round = 0; round < 80; ++round) {
    const auto rowsA = FloorTestRows(random, 40 + static_cast<int>(random() % 60), columns);
    const SheetGrid a(FloorTestSheet(rowsA)), b(FloorTestSheet(FloorTestEdit(random, rowsA, columns)));
    ComparisonOptions options;
    options.ConsiderColumnGaps = round % 3 != 0;  // position-keyed either way below
    ProductLineCostModel model(options, true);
    for (const bool keyedByPairing : {true, false}) {
      const auto problem = model.Build(Axis::Row, a, b, keyedByPairing ? &identityColumns : nullptr);
      ASSERT_EQ(FloorTestAlign(problem, true), FloorTestAlign(problem, false))
          << "round " << round << " keyed " << keyedByPairing;
    }
  }
}

TEST(OutOfBandFloors, CommentsAgreeingAcrossTheBandAreNotCountedAsCost) {
  // Rows keyed by position. On the diagonal the rows agree on a common value;
  // 20 rows further down B holds the same comments in the same column, under
  // other contents. Pairing by the comments is far cheaper, and lies outside
  // the first band: the floors must not claim those comments as cost.
  const int n = 100, shift = 20;
  std::vector<Cell> cellsA, cellsB;
  for (int i = 0; i < n; ++i) {
    cellsA.emplace_back(i, 0, "d" + std::to_string(i % 3));
    cellsA.emplace_back(i, 1, "x" + std::to_string(i), "comment " + std::to_string(i));
    cellsB.emplace_back(i, 0, "d" + std::to_string(i % 3));
    cellsB.emplace_back(i, 1, "y" + std::to_string(i),
                        i >= shift ? std::optional<std::string>("comment " + std::to_string(i - shift)) : std::nullopt);
  }
  const SheetGrid a(SheetBuilder::FromCells(cellsA)), b(SheetBuilder::FromCells(cellsB));
  ComparisonOptions options;
  options.ConsiderColumnGaps = false;
  ProductLineCostModel model(options, true);
  const auto problem = model.Build(Axis::Row, a, b, nullptr);
  const Pairing full = FloorTestAlign(problem, false);
  EXPECT_EQ(full.front(), (Ruvex::Core::Matching::Correspondence{-1, 0}));  // the shifted pairing
  EXPECT_EQ(FloorTestAlign(problem, true), full);
}

TEST(OutOfBandFloors, BandFollowsAMovedBlockInsteadOfGivingUp) {
  // A block of 80 rows moved further down shifts the rows between by 80: the
  // first bands cannot reach the path and their gap does not shrink, yet a
  // band a few times wider proves the answer without the full table.
  std::vector<Cell> cellsA, cellsB;
  const int n = 1200;
  std::vector<int> order(n);
  for (int r = 0; r < n; ++r) order[r] = r;
  std::rotate(order.begin() + 200, order.begin() + 280, order.begin() + 900);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < 3; ++c) {
      cellsA.emplace_back(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
      cellsB.emplace_back(r, c, "r" + std::to_string(order[r]) + "c" + std::to_string(c));
    }
  const SheetGrid a(SheetBuilder::FromCells(cellsA)), b(SheetBuilder::FromCells(cellsB));
  ProductLineCostModel model(ComparisonOptions{}, true);
  const auto problem = model.Build(Axis::Row, a, b, nullptr);
  Ruvex::Core::Common::ProcessorCount::Override processors(2);  // the band stays cheaper than the full table
  TableEditDistanceMatcher<LineRef> matcher(problem.GapA, problem.GapB, problem.Diff);
  matcher.AllowGainlessMatch = problem.AllowGainlessMatch;
  matcher.OutFloors = problem.OutFloors;
  matcher.DiffRows = problem.DiffRows;
  bool fellThrough = false;
  matcher.LowMemoryMatcher = [&](std::span<const LineRef>, std::span<const LineRef>) {
    fellThrough = true;
    return Pairing{};
  };
  const Pairing banded = matcher.MakePairs(problem.LinesA, problem.LinesB);
  EXPECT_FALSE(fellThrough);
  EXPECT_EQ(banded, FloorTestAlign(problem, false));
}

// Long lists are floored in ranges side by side: every floor as one walk gives it.
TEST(OutOfBandFloors, SameFloorsAtOneAndFourProcessors) {
  std::mt19937 random(22);
  const int columns = 3;
  const auto rowsA = FloorTestRows(random, 9'000, columns);
  const SheetGrid a(FloorTestSheet(rowsA)), b(FloorTestSheet(FloorTestEdit(random, rowsA, columns)));
  std::vector<double> floors[2][4];
  for (const int processors : {1, 4}) {
    Ruvex::Core::Common::ProcessorCount::Override count(processors);
    ProductLineCostModel model(ComparisonOptions{}, true);
    const auto problem = model.Build(Axis::Row, a, b, nullptr);
    const auto out = problem.OutFloors(problem.LinesA, problem.LinesB, -20, 30);
    auto& into = floors[processors == 4];
    into[0] = *out.RhoUp, into[1] = *out.SigmaUp, into[2] = *out.RhoDown, into[3] = *out.SigmaDown;
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(floors[0][k].size(), 8'192u) << k;  // enough lines for ranges
    EXPECT_TRUE(std::equal(floors[0][k].begin(), floors[0][k].end(), floors[1][k].begin(), floors[1][k].end(),
                           [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }))
        << k;
  }
}
