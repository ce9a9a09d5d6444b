#pragma once
// Agreement counts (and, for move scoring, agreement weights) of two lines
// whose cells are lined up through the matched lines of the other axis.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/Alignment/CellWeight.h"
#include "Ruvex.Core/Comparison/Sheets/MatchedLines.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"

namespace Ruvex::Core::Comparison {

class CellTally {
 public:
  struct Counts {
    int Agree = 0;
    int Differ = 0;
  };
  struct Scored {
    int Agree = 0;
    int Differ = 0;
    double AgreedWeight = 0;
    double DifferingWeight = 0;
    double AgreedRarity = 0;
  };
  // One side's weight of a cell of its grid; called from several threads at once.
  using Weights = std::function<CellWeight(const Model::Cell&)>;
  // The weights of a grid's cells held in a list indexed like its sheet's cells.
  static Weights FromList(const SheetGrid& grid, const std::vector<CellWeight>& weights) {
    return [&grid, &weights](const Model::Cell& cell) { return weights[grid.IndexOf(cell)]; };
  }

  // Lines of at least twice this many cells in all are counted in stretches
  // on several threads.
  static constexpr std::size_t SplitCells = 1u << 16;
  static Counts Count(MatchedLines::CellSpan a, MatchedLines::CellSpan b, CrossKey key, const MatchedLines& matched,
                      bool byFormula);
  static Counts RowPair(const SheetGrid& gridA, const SheetGrid& gridB, int a, int b, const MatchedLines& columns,
                        bool byFormula);
  static Counts ColumnPair(const SheetGrid& gridA, const SheetGrid& gridB, int a, int b, const MatchedLines& rows,
                           bool byFormula);
  // The counts of every pair of `columns` (none for a one-sided entry), each
  // those of ColumnPair for its two columns, taken in one walk along the
  // matched rows: a walk down a column of a tall sheet meets each cell on a
  // memory line of its own, one along its rows meets them in order.
  static std::vector<Counts> ColumnPairsByRows(const SheetGrid& gridA, const SheetGrid& gridB,
                                               std::span<const Matching::Correspondence> columns,
                                               const MatchedLines& rows, bool byFormula);
  // Whether ColumnPairsByRows is the cheaper way for this many column pairs
  // and matched rows.
  static bool ColumnsByRowsPay(std::size_t columnPairs, const MatchedLines& rows) noexcept {
    return static_cast<std::size_t>(rows.Count()) >= 64 * columnPairs;
  }
  static Scored CountScored(MatchedLines::CellSpan a, MatchedLines::CellSpan b, CrossKey key,
                            const MatchedLines& matched, bool byFormula, const Weights& weightsA,
                            const Weights& weightsB);

  // A cell of a line with the position of its matched cross line and its weight.
  struct Weighed {
    int Position;
    const Model::Cell* Cell;
    CellWeight Weight;
  };
  // Appends the cells of one line of side A (or B) whose cross lines are
  // matched, in position order, each with its weight.
  static void Weigh(MatchedLines::CellSpan line, CrossKey key, const MatchedLines& matched, bool sideA,
                    const Weights& weights, std::vector<Weighed>& out);
  // CountScored of two lines weighed beforehand: the same counts and sums.
  static Scored CountWeighed(std::span<const Weighed> a, std::span<const Weighed> b, bool byFormula);
};

}  // namespace Ruvex::Core::Comparison
