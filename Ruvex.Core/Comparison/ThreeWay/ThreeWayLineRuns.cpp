/*
 * Folds a list of line changes into first-and-last pairs in one forward pass, comparing each
 * change with the end of the latest run, so the input must already be in sheet order.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineRuns.h"

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"

namespace Ruvex::Core::Comparison::ThreeWay {

namespace {
bool SideFollows(const ThreeWayLineSide& l, const ThreeWayLineSide& r) {
  if (l.State == LineState::ContainerDeleted || r.State == LineState::ContainerDeleted)
    return l.State == LineState::ContainerDeleted && r.State == LineState::ContainerDeleted;
  if (l.Place.IsGap && r.Place.IsGap) return l.Place.Index == r.Place.Index;
  return !l.Place.IsGap && !r.Place.IsGap && r.Place.Index == l.Place.Index + 1;
}
}  // namespace

bool ThreeWayLineRuns::SameLine(const ThreeWayLineChange& p, const ThreeWayLineChange& c) {
  return p.Kind != c.Kind && !p.O.Place.IsGap && p.O == c.O && p.A == c.A && p.B == c.B;
}

bool ThreeWayLineRuns::Follows(const ThreeWayLineChange& p, const ThreeWayLineChange& c) {
  return SideFollows(p.O, c.O) && SideFollows(p.A, c.A) && SideFollows(p.B, c.B) &&
         ThreeWayMarks::Of(p) == ThreeWayMarks::Of(c);
}

std::vector<ThreeWayLineRuns::Run> ThreeWayLineRuns::Of(std::span<const ThreeWayLineChange> lines) {
  std::vector<Run> runs;
  const ThreeWayLineChange* previous = nullptr;
  for (const ThreeWayLineChange& change : lines) {
    // The second change of a deleted-and-moved line is dropped; its unequal kind aside, it would
    // repeat the line.
    if (previous && SameLine(*previous, change)) continue;
    if (!runs.empty() && Follows(runs.back().second, change))
      runs.back().second = change;
    else
      runs.emplace_back(change, change);
    previous = &change;
  }
  return runs;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
