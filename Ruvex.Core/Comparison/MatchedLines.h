#pragma once
// The matched pairs of one axis, indexed so that the cells of two lines of the
// other axis can be lined up by the position of their matched cross lines.
// Cells in cross lines that are not matched (one-sided or moved) take no part.

#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/SheetGrid.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Model/Cell.h"

namespace Ruvex::Core::Comparison {

// Which coordinate of a cell is its cross index: its column when rows are
// lined up, its row when columns are.
enum class CrossKey { Column, Row };

inline int CrossIndexOf(const Model::Cell& cell, CrossKey key) noexcept {
  return key == CrossKey::Column ? cell.Column() : cell.Row();
}

class MatchedLines {
 public:
  using CellSpan = CellRange;

  // One lined-up entry: the position of the matched cross pair, and the cell
  // of each side there (null when that side has none).
  struct Aligned {
    int Position;
    const Model::Cell* A;
    const Model::Cell* B;
  };
  struct Collected {
    int Position;
    const Model::Cell* Cell;
  };

  static MatchedLines Of(std::span<const Matching::Correspondence> pairing);

  // Position of the pair holding this line, or -1.
  int PositionOfA(int line) const noexcept { return Lookup(positionOfA_, line); }
  int PositionOfB(int line) const noexcept { return Lookup(positionOfB_, line); }
  const std::vector<int>& LinesA() const noexcept { return linesA_; }
  const std::vector<int>& LinesB() const noexcept { return linesB_; }
  bool Monotone() const noexcept { return monotone_; }
  int Count() const noexcept { return static_cast<int>(linesA_.size()); }

  // Lines up two lines' cells by position into `out` (cleared first), using
  // per-thread scratch lists: safe to call from many threads at once.
  void Align(CellSpan a, CellSpan b, CrossKey key, std::vector<Aligned>& out) const;
  static void Collect(CellSpan cells, CrossKey key, const std::vector<int>& positions, bool monotone,
                      std::vector<Collected>& out);

 private:
  static int Lookup(const std::vector<int>& positions, int line) noexcept {
    return line >= 0 && static_cast<std::size_t>(line) < positions.size() ? positions[static_cast<std::size_t>(line)]
                                                                           : -1;
  }

  std::vector<int> positionOfA_;
  std::vector<int> positionOfB_;
  std::vector<int> linesA_;
  std::vector<int> linesB_;
  bool monotone_ = true;
};

}  // namespace Ruvex::Core::Comparison
