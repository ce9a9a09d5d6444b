#pragma once
// The minimum-cost alignment through a table of step codes traced back from
// the end: a banded attempt near the diagonal, proven optimal by escape bounds
// and out-of-band floors, and the full table, filled row by row or in parallel
// tiles. Same scores, recurrence and tie-breaks as the linear-memory aligner.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Ruvex.Core/Common/ArrayPool.h"
#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Matching/AlignmentCosts.h"
#include "Ruvex.Core/Matching/CheapestGapSums.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Matching/OutOfBandFloors.h"

namespace Ruvex::Core::Matching {

class TableAligner {
 public:
  // Largest table, full or banded, in bytes (and cells of the full table).
  static constexpr long long TableLimit = 2'147'483'591;
  static constexpr int FirstHalfWidth = 16;
  static constexpr int RowMajorLimit = 256;
  // Pairing costs of the band evaluated ahead of the recurrence, per block of
  // rows. Each block wakes the idle threads once and lets them spin idle once
  // it is done, so blocks are large: two of them take 8 MB. A quarter of this
  // took 7% more processor time at 1,000,000 x 20 on 8 cores; four times it
  // left the first block, which nothing overlaps, too long at 100,000 rows.
  static constexpr int BandBlockCells = 524288;
  // The narrowest band filled in tiles on several threads.
  static constexpr int MinTiledBandWidth = 2048;

  using FloorProvider = std::function<OutOfBandFloors(int kLo, int kHi)>;

  TableAligner(const AlignmentCosts& costs, int processorCount, Common::IProgress* progress);

  // The banded solve; absent when no band gives a proven answer. Out of memory
  // surfaces as std::bad_alloc. A guessed half-width above the first one is
  // tried first; the answer is the same whatever the guess.
  std::optional<std::vector<Correspondence>> SolveBanded(const FloorProvider* floors, long long budgetBytes,
                                                         long long guessedHalfWidth = 0);

  // The full table, checked against the size limit (TableCapacityExceededException)
  // and the available memory (std::bad_alloc) before anything is filled.
  Common::ArrayPool::Rental RentFullTable() const;
  // Fills the rented table and traces the path back.
  std::vector<Correspondence> SolveFull(Common::ArrayPool::Rental& table);

  // Whether the parallel full fill costs no more than a band of half-width w.
  bool FullFillIsCheaper(long long w) const;

  // How the band is filled: one thread walks its rows when Rows is 0;
  // otherwise tiles of Rows rows and Width cells (a multiple of 4) run on the
  // pool as soon as the tiles to their left and above are done.
  struct BandTiling {
    int Rows = 0;
    int Width = 0;
  };
  static BandTiling ChooseBandTiling(int bandWidth, int rows, int processorCount);

  struct BandResult {
    double Cost;
    std::int32_t Matches;
    double FloorBound;
  };
  // Fills the band kLo <= j - i <= kHi of the step-code table (stride bytes a
  // row, 2 bits a cell). Every tiling gives the same codes and result.
  BandResult FillBand(int kLo, int kHi, const OutOfBandFloors* floors, std::uint8_t* table, std::size_t stride,
                      BandTiling tiling);

 private:
  // One banded attempt: not tried when a full table would serve (or the band
  // would not fit); the path when the band is accepted.
  struct Attempt {
    bool Tried = false;
    double Cost = 0;
    bool HadFloors = false;
    std::optional<std::vector<Correspondence>> Path;
  };
  Attempt TryHalfWidth(long long w, const FloorProvider* floors, long long limit);
  struct BandCells;
  BandResult FillBandRows(BandCells& cells, std::uint8_t* table, std::size_t stride);
  BandResult FillBandTiles(BandCells& cells, BandTiling tiling, std::uint8_t* table, std::size_t stride);
  // The pairing costs of row i at offsets j - i - kLo, into out.
  void BandRowCosts(int i, int kLo, int kHi, double* out) const;
  std::vector<Correspondence> TraceBand(int kLo, const std::uint8_t* table, std::size_t stride) const;
  // Fills the index and position arrays a full table's fill reads.
  void PrepareFullTable();
  void FillRowMajor(std::uint8_t* table);
  void FillTiled(std::uint8_t* table, int tileSize, bool parallel);
  std::vector<Correspondence> Trace(const std::uint8_t* table) const;

  double EscapeBound(long long w);  // min(Up(w), Down(w))
  // Cost of one path that every band contains (an upper bound of its best).
  double DiagonalPathCost();
  long long RequiredHalfWidth(double cost, long long w, long long d);
  void ReportRow(int i) const;

  const AlignmentCosts& costs_;
  int processors_;
  Common::IProgress* progress_;
  int n_;
  int m_;
  // The rows' and columns' indexes and path positions of a full table (empty
  // until PrepareFullTable): 24 bytes a line a band fill does not read.
  std::vector<int> aIndex_;
  std::vector<int> bIndex_;
  std::vector<std::int64_t> matchPosition_;
  std::vector<std::int64_t> leftPosition_;
  CheapestGapSums cheapestA_;  // sums of the cheapest gaps of each side
  CheapestGapSums cheapestB_;
  AlignmentCosts::RowDiffFunction rowDiff_;
  std::optional<double> diagonalCost_;
};

}  // namespace Ruvex::Core::Matching
