#pragma once
// The cell recurrence shared by every alignment fill and sweep, and the
// wavefront of square tiles that lets a large rectangle be filled in parallel.
//
// A rectangle has rows 1..Rows (each consumes one A item) and columns 1..Cols
// (each one B item); row 0 and column 0 are its boundary. Item indexes, gap
// costs and position-sum increments come per row and per column, so the same
// code fills forward tables and the reversed sweeps of the linear-memory aligner.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Ruvex.Core/Matching/AlignmentCosts.h"
#include "Ruvex.Core/Matching/AlignmentRules.h"

namespace Ruvex::Core::Matching {

enum StepCode : std::uint8_t { MatchStep = 0, OnlyAStep = 1, OnlyBStep = 2 };

// One cell: the diagonal candidate first, then up, then left, each replacing
// the best so far only when strictly better.
inline std::uint8_t RecurrenceStep(const AlignmentScore& diagFrom, double matchCost, std::int64_t matchPosition,
                                   const AlignmentScore& upFrom, double gapA, const AlignmentScore& leftFrom,
                                   double gapB, std::int64_t leftPosition, AlignmentScore& out) {
  // Every input is read before `out` is written once: a write through it
  // could change what the other references read, for all the compiler knows.
  double cost = diagFrom.Cost + matchCost;
  std::int32_t matches = diagFrom.Matches + 1;
  std::int32_t exact = diagFrom.Exact + (matchCost == 0.0 ? 1 : 0);
  std::int64_t position = diagFrom.Position + matchPosition;
  std::uint8_t code = MatchStep;
  const double upCost = upFrom.Cost + gapA;
  const std::int32_t upMatches = upFrom.Matches, upExact = upFrom.Exact;
  const std::int64_t upPosition = upFrom.Position;
  const double leftCost = leftFrom.Cost + gapB;
  const std::int32_t leftMatches = leftFrom.Matches, leftExact = leftFrom.Exact;
  const std::int64_t leftPositionSum = leftFrom.Position + leftPosition;
  if (AlignmentRules::Better(upCost, upMatches, upExact, upPosition, cost, matches, exact, position))
    cost = upCost, matches = upMatches, exact = upExact, position = upPosition, code = OnlyAStep;
  if (AlignmentRules::Better(leftCost, leftMatches, leftExact, leftPositionSum, cost, matches, exact, position))
    cost = leftCost, matches = leftMatches, exact = leftExact, position = leftPositionSum, code = OnlyBStep;
  out = {cost, matches, exact, position};
  return code;
}

// The per-row and per-column data of one rectangle. Arrays indexed by row r
// (1..Rows) or column c (1..Cols) hold their entry at [r - 1] / [c - 1], except
// LeftPosition, which has an entry for row 0 too.
struct AlignmentRectangle {
  const AlignmentCosts* Costs = nullptr;
  int Rows = 0;
  int Cols = 0;
  const int* AIndex = nullptr;                  // whole-list A index consumed by each row
  const double* GapA = nullptr;                 // gap cost of that A item
  const std::int64_t* MatchPosition = nullptr;  // position-sum increment of a match in each row
  const std::int64_t* LeftPosition = nullptr;   // [r]: increment of a B-only step in row r (0..Rows)
  const int* BIndex = nullptr;                  // whole-list B index consumed by each column
  const double* GapB = nullptr;
};

// Computes columns 1..width of one row of a tile starting at column c0 + 1:
// prev[0..width] is the row above (prev[0] the cell left of the first column),
// cur[0] the left boundary; writes cur[1..width] and, when codes is not null,
// codes[0..width-1].
inline void ComputeRowSegment(const AlignmentRectangle& rect, int row, int c0, int width, const AlignmentScore* prev,
                              AlignmentScore* cur, std::uint8_t* codes) {
  const int aIndex = rect.AIndex[row - 1];
  const double gapA = rect.GapA[row - 1];
  const std::int64_t matchPosition = rect.MatchPosition[row - 1];
  const std::int64_t leftPosition = rect.LeftPosition[row];
  const AlignmentCosts& costs = *rect.Costs;
  for (int k = 1; k <= width; ++k) {
    const int c = c0 + k;
    const double matchCost = costs.MatchCost(aIndex, rect.BIndex[c - 1]);
    const std::uint8_t code = RecurrenceStep(prev[k - 1], matchCost, matchPosition, prev[k], gapA, cur[k - 1],
                                             rect.GapB[c - 1], leftPosition, cur[k]);
    if (codes) codes[k - 1] = code;
  }
}

// Row 0 of a rectangle (B-only steps from `origin`) into out[0..Cols].
void FillTopBoundary(const AlignmentRectangle& rect, const AlignmentScore& origin, AlignmentScore* out);
// Column 0 of a rectangle (A-only steps from `origin`) into out[0..Rows].
void FillLeftBoundary(const AlignmentRectangle& rect, const AlignmentScore& origin, AlignmentScore* out);

// Fills a rectangle tile by tile in anti-diagonal wavefronts. topRow[0..Cols]
// holds row 0 and leftColumn[0..Rows] column 0 on entry; on return topRow holds
// the last row (topRow[0] included). Codes of cell (r, c) go to
// codes[r * codeStride + c] when codes is not null.
struct TileCallbacks {
  std::function<void(int wavefront, int lastWavefront)> BeforeWavefront;  // optional
  std::function<void(int width)> AfterTileRow;                            // optional; may run on any thread
};
void FillTiles(const AlignmentRectangle& rect, int tileSize, bool parallel, AlignmentScore* topRow,
               AlignmentScore* leftColumn, std::uint8_t* codes, std::size_t codeStride, const TileCallbacks& callbacks);

// min(256, max(64, floor(min(rows, columns) / (2 x processors)))).
int ChooseTileSize(long long rows, long long columns, int processorCount);

}  // namespace Ruvex::Core::Matching
