// The band fill of a row alignment alone: 100,000 rows against 100,010 with
// pairing costs known ahead (cheap to look up), bands of 251 cells (about as
// the edited 100,000-row pair needs), 1,011 and 4,011, with out-of-band floors,
// walked row by row at 1, 2 and 8 processors (the pairing costs evaluated
// ahead on the others) and in tiles. Costs of two shapes: small integers, where
// paths tie everywhere, and costs as an export's rows have them (gaps of unlike
// weights, pairs off the diagonal that almost never win; a band of 291 cells,
// as the export-shaped 100,000-row pair takes). A fingerprint of the step codes
// and the end cost tells that every fill answers alike.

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

std::uint64_t Mix(std::uint64_t x) {
  x *= 0x9E3779B97F4A7C15ull, x ^= x >> 29, x *= 0xBF58476D1CE4E5B9ull;
  return x ^ (x >> 32);
}

double GapOf(int side, int k) {
  return 12.0 +
         static_cast<double>(Mix(static_cast<std::uint64_t>(side) << 40 | static_cast<std::uint64_t>(k)) % 4096) / 97.0;
}

const std::vector<double>& ExportGaps(int side) {
  static const std::vector<double> gaps[2] = {[] {
                                                std::vector<double> g;
                                                for (int i = 0; i < Rows; ++i) g.push_back(GapOf(0, i));
                                                return g;
                                              }(),
                                              [] {
                                                std::vector<double> g;
                                                for (int j = 0; j < Columns; ++j) g.push_back(GapOf(1, j));
                                                return g;
                                              }()};
  return gaps[side];
}

// As an export's rows cost: gaps of unlike weights, rows that pair mostly
// unchanged along the diagonal, and about a third of the others worth
// pairing at a cost that rarely wins, in no order (as the export-shaped
// pair's band has them: 34 % finite, the finite and the infinite
// alternating at 45 % of the cells).
double ExportPairCost(const void*, int i, int j) {
  const std::uint64_t h =
      (static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full);
  if (j - i != i / 10'000 && (h >> 61) >= 3) return Infinity;
  const double gaps = ExportGaps(0)[static_cast<std::size_t>(i)] + ExportGaps(1)[static_cast<std::size_t>(j)];
  if (j - i == i / 10'000) return (h >> 60) == 0 ? gaps * static_cast<double>(h % 256) / 1024.0 : 0.0;
  return gaps * (0.5 + static_cast<double>(h % 256) / 1024.0);
}

// Shape 0: small integer costs, ties everywhere; 1: as an export's rows.
const AlignmentCosts& Costs(int shape) {
  static const AlignmentCosts costs[2] = {[] {
                                            AlignmentCosts c;
                                            c.N = Rows, c.M = Columns;
                                            c.GapA.assign(Rows, 1.0);
                                            c.GapB.assign(Columns, 1.0);
                                            c.MatchCostFn = &PairCost;
                                            return c;
                                          }(),
                                          [] {
                                            AlignmentCosts c;
                                            c.N = Rows, c.M = Columns;
                                            c.GapA = ExportGaps(0);
                                            c.GapB = ExportGaps(1);
                                            c.MatchCostFn = &ExportPairCost;
                                            return c;
                                          }()};
  return costs[shape];
}

void Fill(benchmark::State& state) {
  const int halfWidth = static_cast<int>(state.range(0)), processors = static_cast<int>(state.range(1));
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(processors));
  const AlignmentCosts& costs = Costs(static_cast<int>(state.range(4)));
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

// Half-width, processors, tile rows and width (0: row by row; -1: as chosen),
// cost shape.
BENCHMARK(Fill)
    ->Args({120, 1, 0, 0, 0})
    ->Args({120, 2, 0, 0, 0})
    ->Args({120, 8, 0, 0, 0})
    ->Args({120, 8, 8, 64, 0})
    ->Args({500, 1, 0, 0, 0})
    ->Args({500, 2, 0, 0, 0})
    ->Args({500, 8, 0, 0, 0})
    ->Args({500, 8, 16, 124, 0})
    ->Args({2000, 2, 0, 0, 0})
    ->Args({2000, 8, 0, 0, 0})
    ->Args({2000, 8, -1, 0, 0})
    ->Args({145, 1, 0, 0, 1})
    ->Args({145, 2, 0, 0, 1})
    ->Args({145, 8, 0, 0, 1})
    ->Args({500, 2, 0, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
