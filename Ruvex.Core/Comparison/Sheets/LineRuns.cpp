#include "Ruvex.Core/Comparison/Sheets/LineRuns.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace Ruvex::Core::Comparison {

std::string ExtraRun::ToString() const {
  return std::string("ExtraRun { Side = ") + Common::ToString(Side) + ", First = " + std::to_string(First) +
         ", Last = " + std::to_string(Last) + ", Gap = " + std::to_string(Gap) + " }";
}

std::string MovedRun::ToString() const {
  return "MovedRun { A0 = " + std::to_string(A0) + ", A1 = " + std::to_string(A1) + ", B0 = " + std::to_string(B0) +
         ", B1 = " + std::to_string(B1) + " }";
}

std::vector<ExtraRun> LineRuns::Extra(const Matching::Pairing& pairing,
                                      const std::pair<std::vector<int>, std::vector<int>>& lists) {
  const std::unordered_set<int> listA(lists.first.begin(), lists.first.end());
  const std::unordered_set<int> listB(lists.second.begin(), lists.second.end());
  std::vector<ExtraRun> runs;
  std::optional<ExtraRun> open;
  int lastA = -1, lastB = -1;
  auto extend = [&](Common::Side side, int index, int gap) {
    if (open && open->Side == side && index == open->Last + 1 && gap == open->Gap) {
      open->Last = index;
      return;
    }
    if (open) runs.push_back(*open);
    open = ExtraRun{side, index, index, gap};
  };
  for (const auto& c : pairing) {
    if (c.IsMatched()) {
      if (open) runs.push_back(*open), open.reset();
      lastA = c.A, lastB = c.B;
    } else if (c.A < 0 && c.B >= 0) {
      if (listB.count(c.B)) extend(Common::Side::B, c.B, lastA);
      lastB = c.B;
    } else if (c.A >= 0) {
      if (listA.count(c.A)) extend(Common::Side::A, c.A, lastB);
      lastA = c.A;
    }
  }
  if (open) runs.push_back(*open);
  return runs;
}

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
