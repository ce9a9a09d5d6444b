/*
 * Condenses one-sided and moved lines into runs. For one-sided lines, the listed line numbers
 * become sorted ranges, and each run of the pairing is cut against them while the last line passed
 * on either side is tracked to place the result. Moved pairs are sorted by their A line and
 * chained where both sides step by one.
 */
#include "Ruvex.Core/Comparison/Sheets/LineRuns.h"

#include <algorithm>
#include <optional>

namespace Ruvex::Core::Comparison {

std::string ExtraRun::ToString() const {
  return std::string("ExtraRun { Side = ") + Common::ToString(Side) + ", First = " + std::to_string(First) +
         ", Last = " + std::to_string(Last) + ", Gap = " + std::to_string(Gap) + " }";
}

std::string MovedRun::ToString() const {
  return "MovedRun { A0 = " + std::to_string(A0) + ", A1 = " + std::to_string(A1) + ", B0 = " + std::to_string(B0) +
         ", B1 = " + std::to_string(B1) + " }";
}

namespace {

// The lines of a list as sorted, disjoint, non-adjacent ranges [first, last].
std::vector<std::pair<int, int>> RangesOf(const Common::RunList<int>& list) {
  std::vector<std::pair<int, int>> ranges;
  ranges.reserve(list.Runs().size());
  for (std::size_t r = 0; r < list.Runs().size(); ++r) {
    const int first = list.Runs()[r].First;
    // Ranges include their last line: a run from 5 of length 3 becomes [5, 7].
    ranges.emplace_back(first, first + static_cast<int>(list.RunLength(r)) - 1);
  }
  // Merging compares only with the last range kept, so it needs ascending order.
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& range : ranges) {
    // The + 1 also joins neighbours: [2, 4] and [5, 6] become [2, 6].
    if (!merged.empty() && range.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, range.second);
    else
      merged.push_back(range);
  }
  return merged;
}

// Calls `each(first, last)` for every stretch of [from, to] that the ranges hold, in order.
template <class Each>
void Intersect(const std::vector<std::pair<int, int>>& ranges, int from, int to, Each each) {
  // Finds the first range ending at or after `from`; the ends ascend because the ranges are
  // disjoint. Ranges [2, 4] and [8, 9] cut to 3..8 give (3, 4) and (8, 8).
  auto it = std::lower_bound(ranges.begin(), ranges.end(), from,
                             [](const std::pair<int, int>& range, int x) { return range.second < x; });
  for (; it != ranges.end() && it->first <= to; ++it) each(std::max(from, it->first), std::min(to, it->second));
}

}  // namespace

std::vector<ExtraRun> LineRuns::Extra(const Matching::Pairing& pairing,
                                      const std::pair<std::vector<int>, std::vector<int>>& lists) {
  return Extra(Common::RunList<Matching::Correspondence>(pairing), Common::RunList<int>(lists.first),
               Common::RunList<int>(lists.second));
}

std::vector<ExtraRun> LineRuns::Extra(const Common::RunList<Matching::Correspondence>& pairing,
                                      const Common::RunList<int>& listA, const Common::RunList<int>& listB) {
  const auto rangesA = RangesOf(listA);
  const auto rangesB = RangesOf(listB);
  std::vector<ExtraRun> runs;
  std::optional<ExtraRun> open;
  int lastA = -1, lastB = -1;
  // Lengthens the open run only if side, next line and gap all fit; otherwise stores it and starts
  // another.
  auto extend = [&](Common::Side side, int first, int last, int gap) {
    if (open && open->Side == side && first == open->Last + 1 && gap == open->Gap) {
      open->Last = last;
      return;
    }
    if (open) runs.push_back(*open);
    open = ExtraRun{side, first, last, gap};
  };
  const auto pieces = pairing.Runs();
  for (std::size_t r = 0; r < pieces.size(); ++r) {
    const Matching::Correspondence c = pieces[r].First;
    const int length = static_cast<int>(pairing.RunLength(r));
    if (c.IsMatched()) {
      // Matched lines end the open run.
      if (open) runs.push_back(*open), open.reset();
      lastA = c.A + length - 1, lastB = c.B + length - 1;
    } else if (c.A < 0 && c.B >= 0) {
      Intersect(rangesB, c.B, c.B + length - 1,
                [&](int first, int last) { extend(Common::Side::B, first, last, lastA); });
      // Advances past unlisted lines too, so a later gap on side A counts them.
      lastB = c.B + length - 1;
    } else if (c.A >= 0) {
      Intersect(rangesA, c.A, c.A + length - 1,
                [&](int first, int last) { extend(Common::Side::A, first, last, lastB); });
      lastA = c.A + length - 1;
    }
  }
  // The last run has no successor to store it.
  if (open) runs.push_back(*open);
  return runs;
}

// Pairs (5,2), (6,3), (8,4) give two runs: A 5..6 with B 2..3, and A 8 with B 4.
std::vector<MovedRun> LineRuns::Moved(const std::vector<LineMatchQuality>& moved) {
  std::vector<LineMatchQuality> ordered(moved);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const LineMatchQuality& x, const LineMatchQuality& y) { return x.IndexA < y.IndexA; });
  std::vector<MovedRun> runs;
  for (const auto& q : ordered) {
    if (!runs.empty() && q.IndexA == runs.back().A1 + 1 && q.IndexB == runs.back().B1 + 1) {
      runs.back().A1 = q.IndexA;
      runs.back().B1 = q.IndexB;
    } else {
      runs.push_back({q.IndexA, q.IndexA, q.IndexB, q.IndexB});
    }
  }
  return runs;
}

}  // namespace Ruvex::Core::Comparison
