// The band fill of a row alignment alone: 100,000 rows against 100,010 with
// pairing costs known ahead (cheap to look up), bands of 251 cells (about as
// the edited 100,000-row pair needs), 1,011 and 4,011, with out-of-band floors,
// walked row by row at 1, 2 and 8 processors (the pairing costs evaluated
// ahead on the others) and in tiles. A fingerprint of the
// step codes and the end cost tells that every fill answers alike.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Ruvex.Core/Matching/TableAligner.h"

using namespace Ruvex::Core::Matching;

namespace {

constexpr int Rows = 100'000, Columns = 100'010;

// Rows mostly pair along a diagonal that drifts by one every 10,000 rows;
// the rest of the band costs more than two gaps (no gain).
double PairCost(const void*, int i, int j) {
  const std::uint64_t h =
      (static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full);
  if (j - i == i / 10'000) return (h >> 60) == 0 ? 1.5 : 0.0;
  return (h >> 61) == 0 ? 3.0 : Infinity;
}

const AlignmentCosts& Costs() {
  static const AlignmentCosts costs = [] {
    AlignmentCosts c;
    c.N = Rows, c.M = Columns;
    c.GapA.assign(Rows, 1.0);
    c.GapB.assign(Columns, 1.0);
    c.MatchCostFn = &PairCost;
    return c;
  }();
  return costs;
}

void Fill(benchmark::State& state) {
  const int halfWidth = static_cast<int>(state.range(0)), processors = static_cast<int>(state.range(1));
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(processors));
  const AlignmentCosts& costs = Costs();
  const int kLo = -halfWidth, kHi = Columns - Rows + halfWidth;
  const auto floorValues = [](int count) { return std::make_shared<const std::vector<double>>(count, 0.5); };
  const OutOfBandFloors floors{floorValues(Rows), floorValues(Columns), floorValues(Rows), floorValues(Columns)};
  const std::size_t stride = static_cast<std::size_t>(kHi - kLo + 4) / 4;
  std::vector<std::uint8_t> table((Rows + 1ULL) * stride);
  TableAligner aligner(costs, processors, nullptr);
  // Tiles as chosen for the band, or of the rows and width given.
  const TableAligner::BandTiling tiling =
      state.range(2) < 0 ? TableAligner::ChooseBandTiling(kHi - kLo + 1, Rows, processors)
                         : TableAligner::BandTiling{static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
  TableAligner::BandResult result{};
  for (auto _ : state) result = aligner.FillBand(kLo, kHi, &floors, table.data(), stride, tiling);
  std::uint64_t hash = 1469598103934665603ull;
  for (const std::uint8_t byte : table) hash = (hash ^ byte) * 1099511628211ull;
  std::uint64_t cost = 0;
  std::memcpy(&cost, &result.Cost, sizeof cost);
  state.counters["fingerprint"] = static_cast<double>((hash ^ cost) & 0xFFFFFFFFu);
  state.counters["tile_rows"] = tiling.Rows;
  state.counters["tile_width"] = tiling.Width;
}

}  // namespace

// Half-width, processors, tile rows and width (0: row by row; -1: as chosen).
BENCHMARK(Fill)
    ->Args({120, 1, 0, 0})
    ->Args({120, 2, 0, 0})
    ->Args({120, 8, 0, 0})
    ->Args({120, 8, 8, 64})
    ->Args({500, 1, 0, 0})
    ->Args({500, 2, 0, 0})
    ->Args({500, 8, 0, 0})
    ->Args({500, 8, 16, 124})
    ->Args({2000, 2, 0, 0})
    ->Args({2000, 8, 0, 0})
    ->Args({2000, 8, -1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
