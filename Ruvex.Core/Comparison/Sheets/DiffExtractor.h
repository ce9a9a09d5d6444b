#pragma once
// The changed cells of an aligned sheet pair: every lined-up cell pair of the
// matched rows whose data differ, except at positions of unknown value.

#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/Sheets/CellPositions.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"

namespace Ruvex::Core::Comparison {

class DiffExtractor {
 public:
  // Appends to `out`; a missing cell becomes an empty cell at its position.
  static void Extract(const SheetGrid& gridA, const SheetGrid& gridB,
                      std::span<const Matching::Correspondence> rowPairs,
                      std::span<const Matching::Correspondence> columnPairs, bool byFormula,
                      const CellPositions& unknownA, const CellPositions& unknownB, std::vector<CellPair>& out);
};

class UnknownCellExtractor {
 public:
  static std::vector<UnknownCellPair> Extract(const SheetGrid& gridA, const SheetGrid& gridB,
                                              std::span<const Matching::Correspondence> rowPairs,
                                              std::span<const Matching::Correspondence> columnPairs,
                                              std::span<const LineMatchQuality> movedRows,
                                              std::span<const LineMatchQuality> movedColumns,
                                              const CellPositions& unknownA, const CellPositions& unknownB);
  // A cell with content "" at the position that keeps the comment of the cell there.
  static Model::Cell Unknown(const SheetGrid& grid, int row, int column);
};

class ScoreCalculator {
 public:
  struct Scores {
    std::vector<LineMatchQuality> Rows;
    std::vector<LineMatchQuality> Columns;
  };
  static Scores Compute(const SheetGrid& gridA, const SheetGrid& gridB,
                        std::span<const Matching::Correspondence> rowPairs,
                        std::span<const Matching::Correspondence> columnPairs, bool byFormula);
  // Compute and DiffExtractor::Extract in one walk over the matched rows (both
  // visit the same lined-up cells), appending the changed cells to `diffs`.
  static Scores ComputeWithDiffs(const SheetGrid& gridA, const SheetGrid& gridB,
                                 std::span<const Matching::Correspondence> rowPairs,
                                 std::span<const Matching::Correspondence> columnPairs, bool byFormula,
                                 const CellPositions& unknownA, const CellPositions& unknownB,
                                 std::vector<CellPair>& diffs);
};

}  // namespace Ruvex::Core::Comparison
