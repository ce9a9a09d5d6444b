#pragma once
// The changed cells of an aligned sheet pair: every lined-up cell pair of the
// matched rows whose data differ, except at positions of unknown value.

#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/Sheets/CellPositions.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"

namespace Ruvex::Core::Comparison {

// Two sheets' grids lined up by their row and column pairs, whether cells
// are compared by formula, the cells of each side whose values are unknown,
// and the list the changed cells are appended to.
struct DiffWalk {
  const SheetGrid& GridA;
  const SheetGrid& GridB;
  std::span<const Matching::Correspondence> RowPairs;
  std::span<const Matching::Correspondence> ColumnPairs;
  bool ByFormula;
  const CellPositions& UnknownA;
  const CellPositions& UnknownB;
  std::vector<CellPair>& Diffs;
};

class DiffExtractor {
 public:
  // Appends to `Diffs`; a missing cell becomes an empty cell at its position.
  static void Extract(const DiffWalk& walk);
};

class UnknownCellExtractor {
 public:
  // Two sheets' grids lined up by their row and column pairs and moves, and
  // the cells of each side whose values are unknown.
  struct Request {
    const SheetGrid& GridA;
    const SheetGrid& GridB;
    std::span<const Matching::Correspondence> RowPairs;
    std::span<const Matching::Correspondence> ColumnPairs;
    std::span<const LineMatchQuality> MovedRows;
    std::span<const LineMatchQuality> MovedColumns;
    const CellPositions& UnknownA;
    const CellPositions& UnknownB;
  };
  static std::vector<UnknownCellPair> Extract(const Request& request);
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
  static Scores ComputeWithDiffs(const DiffWalk& walk);
};

}  // namespace Ruvex::Core::Comparison
