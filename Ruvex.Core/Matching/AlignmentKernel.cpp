/*
 * Fills the score table of an alignment rectangle in square tiles while keeping only one row and
 * one column of boundary scores. The caller first sets row 0 and column 0, for which the two
 * boundary functions serve. FillTiles then walks the anti-diagonals, and each tile replaces its
 * stretch of the shared row and column with its own bottom and right edge for the tiles below and
 * to the right.
 */
#include "Ruvex.Core/Matching/AlignmentKernel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <vector>

#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Core::Matching {

// Each step adds a B gap and the row 0 position increment; match counts carry over unchanged.
void FillTopBoundary(const AlignmentRectangle& rect, const AlignmentScore& origin, AlignmentScore* out) {
  out[0] = origin;
  const std::int64_t position = rect.LeftPosition[0];
  for (int c = 1; c <= rect.Cols; ++c) {
    const AlignmentScore& before = out[c - 1];
    out[c] = {before.Cost + rect.GapB[c - 1], before.Matches, before.Exact, before.Position + position};
  }
}

// A-only steps add their gap cost but nothing to the position sum.
void FillLeftBoundary(const AlignmentRectangle& rect, const AlignmentScore& origin, AlignmentScore* out) {
  out[0] = origin;
  for (int r = 1; r <= rect.Rows; ++r) {
    const AlignmentScore& before = out[r - 1];
    out[r] = {before.Cost + rect.GapA[r - 1], before.Matches, before.Exact, before.Position};
  }
}

// For 10000 by 4000 and 8 processors the share is 4000 / 16 = 250, which is used as it is; 1000 by
// 1000 gives 62 and is raised to 64. A processor count below 1 is taken as 1.
int ChooseTileSize(long long rows, long long columns, int processorCount) {
  const long long share = std::min(rows, columns) / (2LL * std::max(1, processorCount));
  return static_cast<int>(std::min<long long>(256, std::max<long long>(64, share)));
}

namespace {

// One tile: reads its top boundary and corner, passes the corner of the next
// tile of its tile row on, fills its cells and writes its right column and
// bottom row back for its neighbours.
void FillTile(const AlignmentRectangle& rect, int tileSize, int tileRow, int tileCol, AlignmentScore* topRow,
              AlignmentScore* leftColumn, AlignmentScore* corners, std::uint8_t* codes, std::size_t codeStride,
              const TileCallbacks& callbacks) {
  const int r0 = tileRow * tileSize;
  const int r1 = std::min(rect.Rows, r0 + tileSize);
  const int c0 = tileCol * tileSize;
  const int c1 = std::min(rect.Cols, c0 + tileSize);
  const int width = c1 - c0;

  std::vector<AlignmentScore> prev(static_cast<std::size_t>(width) + 1);
  std::vector<AlignmentScore> cur(static_cast<std::size_t>(width) + 1);
  prev[0] = corners[tileRow];
  // Starts after c0 because the left neighbour has already overwritten topRow[c0] with its bottom
  // row; the old value comes from corners instead.
  std::copy(topRow + c0 + 1, topRow + c1 + 1, prev.begin() + 1);
  // Must precede the write-back at the end of the tile: topRow[c1] still holds the row above,
  // which is the corner the next tile needs.
  corners[tileRow] = topRow[c1];

  for (int r = r0 + 1; r <= r1; ++r) {
    cur[0] = leftColumn[r];
    ComputeRowSegment(rect, r, c0, width, prev.data(), cur.data(),
                      codes ? codes + static_cast<std::size_t>(r) * codeStride + c0 + 1 : nullptr);
    leftColumn[r] = cur[static_cast<std::size_t>(width)];
    // After the swap prev holds the row just filled, so it is also the tile's bottom row when the
    // loop ends.
    std::swap(prev, cur);
    if (callbacks.AfterTileRow) callbacks.AfterTileRow(width);
  }
  std::copy(prev.begin() + 1, prev.end(), topRow + c0 + 1);
}

}  // namespace

void FillTiles(const AlignmentRectangle& rect, int tileSize, bool parallel, AlignmentScore* topRow,
               AlignmentScore* leftColumn, std::uint8_t* codes, std::size_t codeStride,
               const TileCallbacks& callbacks) {
  // Rounds up, so 130 rows in tiles of 64 make 3 tile rows, the last with 2 rows.
  const int tileRows = (rect.Rows + tileSize - 1) / tileSize;
  const int tileCols = (rect.Cols + tileSize - 1) / tileSize;
  std::vector<AlignmentScore> corners(static_cast<std::size_t>(tileRows));
  for (int r = 0; r < tileRows; ++r) corners[static_cast<std::size_t>(r)] = leftColumn[r * tileSize];
  // The tiles overwrite leftColumn with their right columns, so the last row's
  // column-0 entry has to be kept from the start.
  const AlignmentScore lastRowColumnZero = leftColumn[rect.Rows];

  const int lastWavefront = tileRows + tileCols - 2;
  // Tile (r, c) lies on wavefront r + c and needs the tiles above and to its left, both on the
  // wavefront before. Tiles of one wavefront differ in row and column, so they write separate
  // stretches of the shared arrays.
  for (int w = 0; w <= lastWavefront; ++w) {
    if (callbacks.BeforeWavefront) callbacks.BeforeWavefront(w, lastWavefront);
    // Keeps the tile column w - r inside the grid: with 3 tile rows and 2 tile columns, wavefront
    // 2 covers rows 1 and 2.
    const int first = std::max(0, w - tileCols + 1);
    const int last = std::min(w, tileRows - 1);
    auto tile = [&](int r) {
      FillTile(rect, tileSize, r, w - r, topRow, leftColumn, corners.data(), codes, codeStride, callbacks);
    };
    if (parallel && last > first) {
      // Returns only when the whole wavefront is done, which the next one relies on.
      tbb::parallel_for(tbb::blocked_range<int>(first, last + 1),
                        Common::RunContext::Wrap([&](const tbb::blocked_range<int>& range) {
                          for (int r = range.begin(); r != range.end(); ++r) tile(r);
                        }));
    } else {
      for (int r = first; r <= last; ++r) tile(r);
    }
  }
  // Tiles write topRow from column 1 on, so column 0 is set here.
  topRow[0] = lastRowColumnZero;
}

}  // namespace Ruvex::Core::Matching
