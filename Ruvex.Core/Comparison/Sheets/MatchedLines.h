#pragma once
// The matched pairs of one axis, indexed so that the cells of two lines of the
// other axis can be lined up by the position of their matched cross lines.
// Cells in cross lines that are not matched (one-sided or moved) take no part.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"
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
  // The same entries, in the same order, handed to onEntry(position, A cell or
  // null, B cell or null) without a list between.
  template <class OnEntry>
  void ForEachAligned(CellSpan a, CellSpan b, CrossKey key, OnEntry&& onEntry) const;
  // Of a monotone index only: the entries of ForEachAligned at positions
  // from..to - 1, in the same order, from the cells a[aFrom..aTo) and
  // b[bFrom..bTo) that StartOfA and StartOfB give for `from` and `to`.
  template <class OnEntry>
  void ForEachAlignedIn(CellSpan a, std::size_t aFrom, std::size_t aTo, CellSpan b, std::size_t bFrom, std::size_t bTo,
                        CrossKey key, OnEntry&& onEntry) const;
  // The first cell of a line whose cross line lies at or after the one at
  // `position` on its side (the line's end for Count()).
  std::size_t StartOfA(CellSpan cells, CrossKey key, int position) const {
    return StartOf(cells, key, linesA_, position);
  }
  std::size_t StartOfB(CellSpan cells, CrossKey key, int position) const {
    return StartOf(cells, key, linesB_, position);
  }
  static void Collect(CellSpan cells, CrossKey key, const std::vector<int>& positions, bool monotone,
                      std::vector<Collected>& out);

 private:
  static constexpr int kEnd = INT_MAX;
  // Position of the first cell from `k` on, before `end`, whose cross line is
  // matched (moving `k` to it), or kEnd.
  static int NextMatched(CellSpan cells, std::size_t& k, std::size_t end, CrossKey key,
                         const std::vector<int>& positions) noexcept {
    for (; k < end; ++k) {
      const int position = Lookup(positions, CrossIndexOf(cells[k], key));
      if (position >= 0) return position;
    }
    return kEnd;
  }
  static std::size_t StartOf(CellSpan cells, CrossKey key, const std::vector<int>& lines, int position) {
    if (static_cast<std::size_t>(position) >= lines.size()) return cells.size();
    const int line = lines[static_cast<std::size_t>(position)];
    const auto at = std::partition_point(
        cells.begin(), cells.end(), [key, line](const Model::Cell& cell) { return CrossIndexOf(cell, key) < line; });
    return static_cast<std::size_t>(at - cells.begin());
  }
  template <class OnEntry>
  void MergeMonotone(CellSpan a, std::size_t i, std::size_t aEnd, CellSpan b, std::size_t j, std::size_t bEnd,
                     CrossKey key, OnEntry& onEntry) const;
  // Merges two lists of cells ascending by position.
  template <class OnEntry>
  static void Merge(const std::vector<Collected>& a, const std::vector<Collected>& b, OnEntry& onEntry);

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

template <class OnEntry>
void MatchedLines::ForEachAligned(CellSpan a, CellSpan b, CrossKey key, OnEntry&& onEntry) const {
  if (!monotone_) {
    thread_local std::vector<Collected> sideA;
    thread_local std::vector<Collected> sideB;
    sideA.clear();
    sideB.clear();
    Collect(a, key, positionOfA_, false, sideA);
    Collect(b, key, positionOfB_, false, sideB);
    Merge(sideA, sideB, onEntry);
    return;
  }
  // A line's cells run across it in order, and so do the positions of a
  // monotone index: merge the two lines as they are.
  MergeMonotone(a, 0, a.size(), b, 0, b.size(), key, onEntry);
}

template <class OnEntry>
void MatchedLines::ForEachAlignedIn(CellSpan a, std::size_t aFrom, std::size_t aTo, CellSpan b, std::size_t bFrom,
                                    std::size_t bTo, CrossKey key, OnEntry&& onEntry) const {
  MergeMonotone(a, aFrom, aTo, b, bFrom, bTo, key, onEntry);
}

template <class OnEntry>
void MatchedLines::MergeMonotone(CellSpan a, std::size_t i, std::size_t aEnd, CellSpan b, std::size_t j,
                                 std::size_t bEnd, CrossKey key, OnEntry& onEntry) const {
  int pa = NextMatched(a, i, aEnd, key, positionOfA_);
  int pb = NextMatched(b, j, bEnd, key, positionOfB_);
  while (pa != kEnd || pb != kEnd) {
    if (pa == pb) {
      onEntry(pa, &a[i], &b[j]);
      ++i, ++j;
      pa = NextMatched(a, i, aEnd, key, positionOfA_);
      pb = NextMatched(b, j, bEnd, key, positionOfB_);
    } else if (pa < pb) {
      onEntry(pa, &a[i], static_cast<const Model::Cell*>(nullptr));
      ++i;
      pa = NextMatched(a, i, aEnd, key, positionOfA_);
    } else {
      onEntry(pb, static_cast<const Model::Cell*>(nullptr), &b[j]);
      ++j;
      pb = NextMatched(b, j, bEnd, key, positionOfB_);
    }
  }
}

template <class OnEntry>
void MatchedLines::Merge(const std::vector<Collected>& a, const std::vector<Collected>& b, OnEntry& onEntry) {
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const int pa = i < a.size() ? a[i].Position : kEnd;
    const int pb = j < b.size() ? b[j].Position : kEnd;
    if (pa == pb) {
      onEntry(pa, a[i++].Cell, b[j++].Cell);
    } else if (pa < pb) {
      onEntry(pa, a[i++].Cell, static_cast<const Model::Cell*>(nullptr));
    } else {
      onEntry(pb, static_cast<const Model::Cell*>(nullptr), b[j++].Cell);
    }
  }
}

}  // namespace Ruvex::Core::Comparison
