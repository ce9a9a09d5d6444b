/*
 * Builds the lookup arrays of one two-way result in a fixed sequence of passes: sizes, deletions,
 * moves, matches, then the positions that depend on pair order. The pair list is read as an
 * ordered script in which a negative side means no partner. A forward pass places moved lines and
 * a backward pass places added ones.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayAxis.h"

#include <algorithm>
#include <climits>

namespace Ruvex::Core::Comparison::ThreeWay {

// Ignores a negative index and fills any gap with -1, so that skipped lines read as having no
// partner.
void ThreeWayAxis::Put(std::vector<int>& v, int i, int value) {
  if (i < 0) return;
  if (i >= static_cast<int>(v.size())) v.resize(static_cast<std::size_t>(i) + 1, -1);
  v[static_cast<std::size_t>(i)] = value;
}

ThreeWayAxis::ThreeWayAxis(const std::vector<Matching::Correspondence>& pairs,
                           const Common::Pair<std::vector<int>>& redundant,
                           const std::vector<LineMatchQuality>& moved) {
  int maxO = -1, maxX = -1;
  for (const auto& c : pairs) maxO = std::max(maxO, c.A), maxX = std::max(maxX, c.B);
  for (const auto& q : moved) maxO = std::max(maxO, q.IndexA), maxX = std::max(maxX, q.IndexB);
  for (const int o : redundant.A) maxO = std::max(maxO, o);
  oToX_.assign(static_cast<std::size_t>(maxO + 1), -1);
  xToO_.assign(static_cast<std::size_t>(maxX + 1), -1);

  for (const int o : redundant.A) {
    if (o < 0) continue;
    if (deleted_.size() <= static_cast<std::size_t>(o)) deleted_.resize(static_cast<std::size_t>(o) + 1, 0);
    deleted_[static_cast<std::size_t>(o)] = 1;
  }
  for (std::size_t o = 0; o < deleted_.size(); ++o)
    if (deleted_[o]) deletedList_.push_back(static_cast<int>(o));

  // Moved pairs first, later ones overwriting; the matched pairs then overwrite them.
  std::vector<char> movedX(static_cast<std::size_t>(maxX + 1), 0);
  for (const auto& q : moved) {
    if (q.IndexA < 0 || q.IndexB < 0) continue;
    Put(movedOToX_, q.IndexA, q.IndexB);
    Put(oToX_, q.IndexA, q.IndexB);
    Put(xToO_, q.IndexB, q.IndexA);
    movedX[static_cast<std::size_t>(q.IndexB)] = 1;
  }
  // Scanning by index yields an ascending list without duplicates, whatever order the moves came
  // in.
  for (std::size_t o = 0; o < movedOToX_.size(); ++o)
    if (movedOToX_[o] >= 0) movedList_.push_back(static_cast<int>(o));

  int maxSeenO = -1;
  for (const auto& c : pairs) {
    if (c.A < 0) continue;
    maxSeenO = std::max(maxSeenO, c.A);
    if (c.B >= 0) {
      Put(oToX_, c.A, c.B);
      Put(xToO_, c.B, c.A);
    }
  }

  // XBefore, and the anchor of every moved X line: the origin line of the
  // last pair with both lines before it.
  xBefore_.assign(static_cast<std::size_t>(maxSeenO + 2), INT_MIN);
  // INT_MIN marks origin lines the pair list never names; -1 cannot serve, as it already means
  // that no X line comes before.
  std::vector<int> anchorOfX(static_cast<std::size_t>(maxX + 1), -1);
  int e = -1, f = -1;
  for (const auto& c : pairs) {
    if (c.A < 0) {
      if (c.B >= 0 && movedX[static_cast<std::size_t>(c.B)]) anchorOfX[static_cast<std::size_t>(c.B)] = f;
    } else {
      xBefore_[static_cast<std::size_t>(c.A)] = e;
      if (c.B >= 0) f = c.A;
    }
    if (c.B > e) e = c.B;
  }
  xBefore_.back() = e;
  // Runs downwards so that a run of unnamed lines takes the value of the next named one.
  for (int o = maxSeenO; o >= 0; --o)
    if (xBefore_[static_cast<std::size_t>(o)] == INT_MIN)
      xBefore_[static_cast<std::size_t>(o)] = xBefore_[static_cast<std::size_t>(o) + 1];

  movedAfterO_.assign(movedOToX_.size(), -1);
  for (const int o : movedList_) movedAfterO_[static_cast<std::size_t>(o)] = anchorOfX[movedOToX_[o]];

  // Added lines, anchored to the origin line just before the next matched
  // origin line (or to the last origin line when none follows).
  std::vector<char> addedSet(static_cast<std::size_t>(maxX + 1), 0);
  for (const int x : redundant.B)
    if (x >= 0 && x <= maxX) addedSet[static_cast<std::size_t>(x)] = 1;
  int m = -1;
  bool haveM = false;
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    if (it->A < 0) {
      if (it->B >= 0 && addedSet[static_cast<std::size_t>(it->B)])
        addedX_.emplace_back(it->B, haveM ? m - 1 : maxSeenO);
    } else if (it->B >= 0) {
      m = it->A;
      haveM = true;
    }
  }
  std::reverse(addedX_.begin(), addedX_.end());
}

ThreeWayAxis ThreeWayAxis::Rows(const SheetComparison& comparison) {
  return ThreeWayAxis(comparison.RowPairs->ToVector(),
                      {comparison.RedundantRows.A->ToVector(), comparison.RedundantRows.B->ToVector()},
                      *comparison.MovedRows);
}

ThreeWayAxis ThreeWayAxis::Columns(const SheetComparison& comparison) {
  return ThreeWayAxis(comparison.ColumnPairs->ToVector(),
                      {comparison.RedundantColumns.A->ToVector(), comparison.RedundantColumns.B->ToVector()},
                      *comparison.MovedColumns);
}

int ThreeWayAxis::XBeforeO(int o) const {
  // The array has at least one slot even for an empty pair list, so the clamp range is valid and
  // the result is then -1.
  const int last = static_cast<int>(xBefore_.size()) - 1;
  return xBefore_[static_cast<std::size_t>(std::clamp(o, 0, last))];
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
