// The band filled in tiles on several threads, and row by row with its costs
// evaluated ahead on several, against the row-by-row fill on one, and both
// against the cell recurrence walked over the whole table: every step code
// inside the band and the end result, bit for bit.

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Ruvex.Core/Matching/AlignmentKernel.h"
#include "Ruvex.Core/Matching/TableAligner.h"

using namespace Ruvex::Core::Matching;

namespace {

struct BandProblem {
  std::vector<std::vector<double>> match;
  AlignmentCosts costs;
  OutOfBandFloors floors;
};

double BandMatchCost(const void* context, int i, int j) {
  return static_cast<const BandProblem*>(context)->match[i][j];
}

double CostOfRoll(int i, int j, std::uint64_t roll) {
  const bool near = std::abs(i - j) < 3;
  return roll == 0 ? Ruvex::Core::Matching::Infinity : static_cast<double>(near ? roll % 3 : 2 + roll % 5);
}

// The same costs made from (i, j) alone, for bands too long to hold a table of.
double HashedMatchCost(const void*, int i, int j) {
  std::uint64_t x = (static_cast<std::uint64_t>(i) << 32 | static_cast<std::uint32_t>(j)) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29, x *= 0xBF58476D1CE4E5B9ull, x ^= x >> 32;
  return CostOfRoll(i, j, x % 9);
}

// Small integer costs, so that many paths tie and the tie-breaks decide;
// pairs near the diagonal are cheap, as in edited sheets.
std::unique_ptr<BandProblem> MakeBandProblem(std::mt19937& random, int n, int m, bool tabled = true) {
  auto p = std::make_unique<BandProblem>();
  if (tabled) {
    p->match.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(m)));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j) p->match[i][j] = CostOfRoll(i, j, random() % 9);
  }
  p->costs.N = n, p->costs.M = m;
  p->costs.MatchCostFn = tabled ? &BandMatchCost : &HashedMatchCost;
  p->costs.Context = p.get();
  for (int i = 0; i < n; ++i) p->costs.GapA.push_back(1.0 + random() % 3);
  for (int j = 0; j < m; ++j) p->costs.GapB.push_back(1.0 + random() % 3);
  auto values = [&](int count) {
    auto v = std::make_shared<std::vector<double>>();
    for (int k = 0; k < count; ++k) v->push_back(0.25 * static_cast<double>(random() % 4));
    return v;
  };
  p->floors = {values(n), values(m), values(n), values(m)};
  return p;
}

struct BandFillRun {
  TableAligner::BandResult result{};
  std::vector<std::uint8_t> table;
};

BandFillRun FillBandOnce(const BandProblem& p, int kLo, int kHi, bool withFloors, TableAligner::BandTiling tiling,
                         int threads) {
  const std::size_t stride = static_cast<std::size_t>(kHi - kLo + 4) / 4;
  BandFillRun fill;
  // Bytes the fill does not own keep this pattern in both fills.
  fill.table.assign((static_cast<std::size_t>(p.costs.N) + 1) * stride, 0xA5);
  tbb::task_arena arena(threads);
  arena.execute([&] {
    TableAligner aligner(p.costs, threads, nullptr);
    fill.result = aligner.FillBand(kLo, kHi, withFloors ? &p.floors : nullptr, fill.table.data(), stride, tiling);
  });
  return fill;
}

bool SameBandBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// The first byte where two tables differ, as "row r byte b", or "" when none does.
std::string FirstBandDifference(const std::vector<std::uint8_t>& x, const std::vector<std::uint8_t>& y,
                                std::size_t stride) {
  for (std::size_t k = 0; k < x.size(); ++k)
    if (x[k] != y[k])
      return "row " + std::to_string(k / stride) + " byte " + std::to_string(k % stride) + ": " + std::to_string(x[k]) +
             " against " + std::to_string(y[k]);
  return {};
}

}  // namespace

TEST(TableAligner, TiledBandFillGivesTheRowByRowCodesAndResult) {
  struct BandShape {
    int n, m, w;
  };
  const BandShape shapes[] = {
      {1, 1, 1},                        // one row, one column
      {1, 40, 3},                       // one row, wider than the band
      {40, 1, 3},                       // one column
      {0, 12, 2},                       // no rows
      {9, 0, 2},                        // no columns
      {60, 60, 1},                      // the narrowest band
      {120, 97, 4},                     // rows shorter than a tile
      {97, 130, 9},                     // band edges cut by the table
      {300, 280, 40}, {250, 250, 300},  // band wider than the table
  };
  const TableAligner::BandTiling tilings[] = {{1, 4}, {2, 8}, {3, 12}, {5, 16}, {8, 64}};
  std::mt19937 random(26);
  for (const BandShape& shape : shapes) {
    const auto problem = MakeBandProblem(random, shape.n, shape.m);
    const int kLo = std::min(shape.m - shape.n, 0) - shape.w, kHi = std::max(shape.m - shape.n, 0) + shape.w;
    for (const bool withFloors : {false, true}) {
      const BandFillRun expected = FillBandOnce(*problem, kLo, kHi, withFloors, {}, 1);
      for (const auto& tiling : tilings)
        for (const int threads : {1, 4}) {
          SCOPED_TRACE(testing::Message()
                       << shape.n << " x " << shape.m << " w " << shape.w << " floors " << withFloors << " tiles "
                       << tiling.Rows << " x " << tiling.Width << " threads " << threads);
          const BandFillRun tiled = FillBandOnce(*problem, kLo, kHi, withFloors, tiling, threads);
          EXPECT_TRUE(SameBandBits(tiled.result.Cost, expected.result.Cost))
              << tiled.result.Cost << " " << expected.result.Cost << " " << tiled.result.Matches << " "
              << expected.result.Matches;
          EXPECT_EQ(tiled.result.Matches, expected.result.Matches);
          EXPECT_TRUE(SameBandBits(tiled.result.FloorBound, expected.result.FloorBound));
          ASSERT_EQ(tiled.table.size(), expected.table.size());
          EXPECT_EQ(FirstBandDifference(tiled.table, expected.table, static_cast<std::size_t>(kHi - kLo + 4) / 4), "");
        }
    }
  }
}

// A band of many blocks of costs: with threads, each block is evaluated while
// the recurrence walks the one before, in the other of two buffers.
TEST(TableAligner, RowFillOverManyBlocksGivesTheOneThreadCodesAndResult) {
  std::mt19937 random(27);
  const int n = 50000, m = 50010, w = 20;
  const auto problem = MakeBandProblem(random, n, m, false);
  const int kLo = -w, kHi = m - n + w;
  ASSERT_GT(static_cast<long long>(kHi - kLo + 1) * n, 3LL * TableAligner::BandBlockCells);
  for (const bool withFloors : {false, true}) {
    const BandFillRun expected = FillBandOnce(*problem, kLo, kHi, withFloors, {}, 1);
    for (const int threads : {2, 4}) {
      SCOPED_TRACE(testing::Message() << "floors " << withFloors << " threads " << threads);
      const BandFillRun filled = FillBandOnce(*problem, kLo, kHi, withFloors, {}, threads);
      EXPECT_TRUE(SameBandBits(filled.result.Cost, expected.result.Cost));
      EXPECT_EQ(filled.result.Matches, expected.result.Matches);
      EXPECT_TRUE(SameBandBits(filled.result.FloorBound, expected.result.FloorBound));
      EXPECT_EQ(FirstBandDifference(filled.table, expected.table, static_cast<std::size_t>(kHi - kLo + 4) / 4), "");
    }
  }
}

namespace {

// The band's step codes and end score as the cell recurrence every other fill
// shares gives them, walked cell by cell over the whole table with the cells
// outside the band out of reach.
struct BandReference {
  std::vector<std::uint8_t> codes;  // row-major, (n + 1) x (m + 1)
  AlignmentScore end;
};

BandReference ReferenceBand(const AlignmentCosts& costs, int kLo, int kHi) {
  const int n = costs.N, m = costs.M;
  const auto width = static_cast<std::size_t>(m) + 1;
  BandReference ref;
  ref.codes.assign((static_cast<std::size_t>(n) + 1) * width, 0);
  std::vector<AlignmentScore> prev(width, AlignmentScore::Unreachable()), cur(width);
  prev[0] = {};
  for (int j = 1; j <= std::min(kHi, m); ++j)
    prev[j] = {prev[j - 1].Cost + costs.GapB[j - 1], prev[j - 1].Matches, prev[j - 1].Exact,
               prev[j - 1].Position + 2LL * n};
  for (int i = 1; i <= n; ++i) {
    std::fill(cur.begin(), cur.end(), AlignmentScore::Unreachable());
    const double gapA = costs.GapA[i - 1];
    for (int j = std::max(0, i + kLo); j <= std::min(m, i + kHi); ++j) {
      std::uint8_t& code = ref.codes[static_cast<std::size_t>(i) * width + static_cast<std::size_t>(j)];
      if (j == 0) {
        cur[0] = {prev[0].Cost + gapA, prev[0].Matches, prev[0].Exact, prev[0].Position};
        code = OnlyAStep;
      } else {
        code = RecurrenceStep(prev[j - 1], costs.MatchCost(i - 1, j - 1), 2LL * (n - (i - 1)) - 1, prev[j], gapA,
                              cur[j - 1], costs.GapB[j - 1], 2LL * (n - i), cur[j]);
      }
    }
    std::swap(prev, cur);
  }
  ref.end = prev[static_cast<std::size_t>(m)];
  return ref;
}

}  // namespace

// The band's inner cells take a shorter way when no two costs tie; ties on
// cost, matches, exact matches and position, unreachable and unordered costs,
// column 0 and the band's edges must give the recurrence's codes all the same.
TEST(TableAligner, BandFillGivesTheRecurrencesCodesOnTies) {
  const double inf = Ruvex::Core::Matching::Infinity, nan = std::numeric_limits<double>::quiet_NaN();
  struct TieCase {
    const char* name;
    int n, m, w;
    std::vector<double> pairCosts;  // drawn from by (i, j)
    std::vector<double> gaps;       // drawn from by line
  };
  const TieCase cases[] = {
      {"equal gaps, costs that tie on every field", 70, 64, 9, {0, 1, 2, 2, inf}, {1}},
      {"exact pairs against gaps that cost as much", 50, 55, 6, {0, 0, 2, inf}, {1}},
      {"pairs as dear as two gaps", 40, 40, 5, {2, inf, inf}, {1}},
      {"unlike gaps, few ties", 80, 77, 12, {0.25, 3.5, inf, inf, inf}, {1.5, 2.25, 4.125}},
      {"nothing worth pairing", 30, 36, 4, {inf}, {1, 2}},
      {"lines that cannot be left alone", 25, 25, 3, {0, 1, inf}, {inf, 1}},
      {"unordered pairing costs", 30, 28, 4, {0, nan, 1, inf, inf}, {1}},
      {"unordered gaps", 30, 28, 4, {0, 1, inf}, {1, nan}},
      {"band wider than the table", 12, 15, 40, {0, 1, inf}, {1}},
      {"one row", 1, 9, 2, {0, 1}, {1}},
  };
  for (const TieCase& c : cases) {
    BandProblem p;
    p.costs.N = c.n, p.costs.M = c.m;
    p.match.assign(static_cast<std::size_t>(c.n), std::vector<double>(static_cast<std::size_t>(c.m)));
    std::mt19937 random(31);
    for (auto& row : p.match)
      for (double& cost : row) cost = c.pairCosts[random() % c.pairCosts.size()];
    p.costs.MatchCostFn = &BandMatchCost;
    p.costs.Context = &p;
    for (int i = 0; i < c.n; ++i) p.costs.GapA.push_back(c.gaps[random() % c.gaps.size()]);
    for (int j = 0; j < c.m; ++j) p.costs.GapB.push_back(c.gaps[random() % c.gaps.size()]);
    auto values = [&](int count) {
      return std::make_shared<std::vector<double>>(static_cast<std::size_t>(count), 0.5);
    };
    p.floors = {values(c.n), values(c.m), values(c.n), values(c.m)};
    const int kLo = std::min(c.m - c.n, 0) - c.w, kHi = std::max(c.m - c.n, 0) + c.w;
    const BandReference ref = ReferenceBand(p.costs, kLo, kHi);
    const auto stride = static_cast<std::size_t>(kHi - kLo + 4) / 4;
    for (const bool withFloors : {false, true})
      for (const TableAligner::BandTiling tiling : {TableAligner::BandTiling{}, TableAligner::BandTiling{2, 8}}) {
        SCOPED_TRACE(testing::Message() << c.name << " floors " << withFloors << " tiles " << tiling.Rows);
        const BandFillRun fill = FillBandOnce(p, kLo, kHi, withFloors, tiling, 1);
        EXPECT_TRUE(SameBandBits(fill.result.Cost, ref.end.Cost)) << fill.result.Cost << " " << ref.end.Cost;
        EXPECT_EQ(fill.result.Matches, ref.end.Matches);
        std::string firstDifference;
        for (int i = 1; i <= c.n && firstDifference.empty(); ++i)
          for (int j = std::max(0, i + kLo); j <= std::min(c.m, i + kHi); ++j) {
            const int offset = j - i - kLo;
            const int code = (fill.table[static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(offset / 4)] >>
                              (2 * (offset % 4))) &
                             3;
            const int expected = ref.codes[static_cast<std::size_t>(i) * (static_cast<std::size_t>(c.m) + 1) +
                                           static_cast<std::size_t>(j)];
            if (code != expected) {
              firstDifference = "cell " + std::to_string(i) + ", " + std::to_string(j) + ": " + std::to_string(code) +
                                " against " + std::to_string(expected);
              break;
            }
          }
        EXPECT_EQ(firstDifference, "");
      }
  }
}
