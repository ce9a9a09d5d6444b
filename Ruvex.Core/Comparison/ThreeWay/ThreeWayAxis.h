#pragma once
// The rows or the columns of one two-way half (origin against side X) seen
// from the origin: where each origin line went in X, which lines X deleted,
// moved or added, and after which origin line each moved or added line sits.
// Indexes are dense: lookups are array reads, so a sheet of a million rows
// costs a few arrays of that length and nothing per lookup.

#include <utility>
#include <vector>

#include "Ruvex.Core/Common/Pair.h"
#include "Ruvex.Core/Comparison/Sheets/LineMatchQuality.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayAxis {
 public:
  // `redundant`: the origin's deleted lines (A) and X's added lines (B);
  // `moved`: IndexA the origin line, IndexB the X line.
  ThreeWayAxis(const std::vector<Matching::Correspondence>& pairs, const Common::Pair<std::vector<int>>& redundant,
               const std::vector<LineMatchQuality>& moved);

  static ThreeWayAxis Rows(const SheetComparison& comparison);
  static ThreeWayAxis Columns(const SheetComparison& comparison);

  // The X line of an origin line (matched or moved), or -1.
  int OToX(int o) const { return At(oToX_, o); }
  // The origin line of an X line (matched or moved), or -1.
  int XToO(int x) const { return At(xToO_, x); }
  // The X line of a moved origin line, or -1.
  int MovedOToX(int o) const { return At(movedOToX_, o); }
  // The origin line after which a moved line's copy sits in X; -1 when none precedes it.
  int MovedAfterO(int o) const { return At(movedAfterO_, o); }
  bool IsDeleted(int o) const { return o >= 0 && o < static_cast<int>(deleted_.size()) && deleted_[o]; }
  bool IsMoved(int o) const { return MovedOToX(o) >= 0; }
  // The deleted and the moved origin lines, ascending.
  const std::vector<int>& DeletedO() const { return deletedList_; }
  const std::vector<int>& MovedO() const { return movedList_; }
  // (X line, origin anchor) in X order; the anchor is the origin line the
  // added line follows (-1: before the first).
  const std::vector<std::pair<int, int>>& AddedX() const { return addedX_; }
  // The greatest X line that comes before origin line o in the pair list
  // (o clamped into the lines known; the last slot holds the greatest X line).
  int XBeforeO(int o) const;

 private:
  static int At(const std::vector<int>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : -1;
  }
  static void Put(std::vector<int>& v, int i, int value);

  std::vector<int> oToX_, xToO_, movedOToX_, movedAfterO_;
  std::vector<char> deleted_;
  std::vector<int> deletedList_, movedList_;
  std::vector<std::pair<int, int>> addedX_;
  std::vector<int> xBefore_;
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
