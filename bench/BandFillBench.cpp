// The band fill of a row alignment alone: 100,000 rows against 100,010 with
// pairing costs known ahead (cheap to look up), a band of 245 cells (as the
// edited 100,000-row pair needs) and one of 1,025, with out-of-band floors,
// on one thread and in tiles at 2 and 8 processors. A fingerprint of the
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
  const bool tiled = state.range(2) != 0;
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(processors));
  const AlignmentCosts& costs = Costs();
  const int kLo = -halfWidth, kHi = Columns - Rows + halfWidth;
  const auto floorValues = [](int count) { return std::make_shared<const std::vector<double>>(count, 0.5); };
  const OutOfBandFloors floors{floorValues(Rows), floorValues(Columns), floorValues(Rows), floorValues(Columns)};
  const std::size_t stride = static_cast<std::size_t>(kHi - kLo + 4) / 4;
  std::vector<std::uint8_t> table((Rows + 1ULL) * stride);
  TableAligner aligner(costs, processors, nullptr);
  const TableAligner::BandTiling tiling =
      tiled ? TableAligner::ChooseBandTiling(kHi - kLo + 1, Rows, processors) : TableAligner::BandTiling{};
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

// Half-width, processors, tiled.
BENCHMARK(Fill)
    ->Args({120, 1, 0})
    ->Args({120, 2, 1})
    ->Args({120, 8, 1})
    ->Args({500, 1, 0})
    ->Args({500, 2, 1})
    ->Args({500, 8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
