/*
 * Run hands the whole problem to Align, which narrows half-open index ranges until one A item or
 * an empty side is left and appends the pieces in path order. Sweep sets up the arrays for one
 * rectangle in either direction and leaves the recurrence to the kernel functions; Align adds two
 * such last rows to find the split. Parallel tasks share the costs, which are only read here, and
 * the progress state, which is guarded by atomics and a lock. The costs are held by reference and
 * must outlive the aligner.
 */
#include "Ruvex.Core/Matching/LinearSpaceAligner.h"

#include "Ruvex.Core/Matching/AlignmentCosts.h"

#include <tbb/task_group.h>

#include <algorithm>
#include <limits>

#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Matching/AlignmentKernel.h"

namespace Ruvex::Core::Matching {

namespace {

void AppendOnlyB(int bLo, int bHi, std::vector<Correspondence>& out) {
  for (int j = bLo; j < bHi; ++j) out.push_back(Correspondence::OnlyB(j));
}
void AppendOnlyA(int aLo, int aHi, std::vector<Correspondence>& out) {
  for (int i = aLo; i < aHi; ++i) out.push_back(Correspondence::OnlyA(i));
}
}  // namespace

// The first level sweeps all N x M cells and each further level about half of the one before, so
// the total approaches 2 x N x M. The lower limit of 1 avoids dividing by zero when a list is
// empty.
LinearSpaceAligner::LinearSpaceAligner(const AlignmentCosts& costs, int processorCount, Common::IProgress* progress)
    : costs_(costs),
      processors_(std::max(1, processorCount)),
      progress_(progress),
      totalWork_(std::max(1.0, 2.0 * static_cast<double>(costs.N) * static_cast<double>(costs.M))) {}

std::vector<Correspondence> LinearSpaceAligner::Run() {
  std::vector<Correspondence> out;
  out.reserve(static_cast<std::size_t>(std::max(costs_.N, costs_.M)));
  Align(0, costs_.N, 0, costs_.M, out);
  return out;
}

void LinearSpaceAligner::Align(int aLo, int aHi, int bLo, int bHi, std::vector<Correspondence>& out) {
  for (;;) {
    const int rows = aHi - aLo;
    const int cols = bHi - bLo;
    if (rows == 0) return AppendOnlyB(bLo, bHi, out);
    if (cols == 0) return AppendOnlyA(aLo, aHi, out);
    // This must be caught before the split: with one row mid equals aLo, and the lower half would
    // be the same row again without end.
    if (rows == 1) return AlignSingleRow(aLo, bLo, bHi, out);

    const int mid = aLo + (aHi - aLo) / 2;
    const long long cells = static_cast<long long>(rows) * cols;
    std::vector<AlignmentScore> forward, backward;
    if (processors_ >= 2 && cells >= ParallelSweepCells) {
      tbb::task_group sweeps;
      sweeps.run(Common::RunContext::Wrap([&] { forward = Sweep(true, aLo, mid, bLo, bHi); }));
      sweeps.run(Common::RunContext::Wrap([&] { backward = Sweep(false, mid, aHi, bLo, bHi); }));
      sweeps.wait();
    } else {
      forward = Sweep(true, aLo, mid, bLo, bHi);
      backward = Sweep(false, mid, aHi, bLo, bHi);
    }

    AlignmentScore best = AlignmentScore::Unreachable();
    int split = 0;
    // Split s gives the first s B items to the upper half and the rest to the lower. With 5
    // columns and s = 2, forward[2] is added to backward[3], since the backward sweep counts its
    // columns from the end.
    for (int s = 0; s <= cols; ++s) {
      const AlignmentScore candidate =
          forward[static_cast<std::size_t>(s)] + backward[static_cast<std::size_t>(cols - s)];
      if (AlignmentRules::Better(candidate, best)) best = candidate, split = s;
    }
    const int bMid = bLo + split;
    // Moved-from, not `= {}`: an empty initializer list keeps the capacity, and
    // every level of the recursion below would hold its two sweeps.
    forward = std::vector<AlignmentScore>();
    backward = std::vector<AlignmentScore>();

    if (processors_ >= 2 && cells >= ParallelHalvesCells) {
      // Each half writes to its own list, because both run at once and the order in out must be
      // upper half first.
      std::vector<Correspondence> top, bottom;
      tbb::task_group halves;
      halves.run(Common::RunContext::Wrap([&] { Align(aLo, mid, bLo, bMid, top); }));
      halves.run(Common::RunContext::Wrap([&] { Align(mid, aHi, bMid, bHi, bottom); }));
      halves.wait();
      out.insert(out.end(), top.begin(), top.end());
      out.insert(out.end(), bottom.begin(), bottom.end());
      return;
    }
    // Only the upper half recurses; the lower one continues in this loop. Rows halve each time, so
    // the recursion depth stays logarithmic in the number of A items.
    Align(aLo, mid, bLo, bMid, out);
    aLo = mid;
    bLo = bMid;
  }
}

// One A item against a run of B items: the earliest cheapest partner (a
// zero-cost one before another equally cheap), matched when that costs no more
// than leaving everything unpaired; else the A item first, then the B items.
void LinearSpaceAligner::AlignSingleRow(int i, int bLo, int bHi, std::vector<Correspondence>& out) {
  AdvanceProgress(bHi - bLo);
  double gaps = 0;
  for (int j = bLo; j < bHi; ++j) gaps += costs_.GapB[static_cast<std::size_t>(j)];
  double best = Infinity;
  int partner = bLo;
  double partnerCost = Infinity;
  for (int j = bLo; j < bHi; ++j) {
    const double e = costs_.MatchCost(i, j);
    if (e == Infinity) continue;
    // The cost of pairing with j while all other B items stay unpaired. With B gaps 1, 2, 3 and a
    // match cost of 1 for the last, f is 6 - 3 + 1 = 4; an A gap of 2 makes leaving all unpaired
    // cost 8, so the match is taken.
    const double f = gaps - costs_.GapB[static_cast<std::size_t>(j)] + e;
    if (f < best || (f == best && e == 0.0 && partnerCost != 0.0)) best = f, partner = j, partnerCost = e;
  }
  // Equality favours the match. If no partner is allowed, best stays infinite and finite gaps fail
  // this test.
  if (costs_.GapA[static_cast<std::size_t>(i)] + gaps >= best) {
    AppendOnlyB(bLo, partner, out);
    out.push_back(Correspondence::Matched(i, partner));
    AppendOnlyB(partner + 1, bHi, out);
  } else {
    out.push_back(Correspondence::OnlyA(i));
    AppendOnlyB(bLo, bHi, out);
  }
}

std::vector<AlignmentScore> LinearSpaceAligner::Sweep(bool forward, int aLo, int aHi, int bLo, int bHi) {
  const int rows = aHi - aLo;
  const int cols = bHi - bLo;
  const std::int64_t n = costs_.N;
  std::vector<int> aIndex(static_cast<std::size_t>(rows)), bIndex(static_cast<std::size_t>(cols));
  std::vector<double> gapA(static_cast<std::size_t>(rows)), gapB(static_cast<std::size_t>(cols));
  std::vector<std::int64_t> matchPosition(static_cast<std::size_t>(rows));
  std::vector<std::int64_t> leftPosition(static_cast<std::size_t>(rows) + 1);
  // Position sums count in the forward orientation of the whole problem, so
  // that forward and backward scores add up to true path scores.
  leftPosition[0] = 2 * (n - (forward ? aLo : aHi));
  for (int r = 1; r <= rows; ++r) {
    // A backward sweep numbers rows and columns from the far end, so the same recurrence serves
    // both directions: its row 1 is item aHi - 1.
    const int k = forward ? aLo + r - 1 : aHi - r;
    aIndex[static_cast<std::size_t>(r - 1)] = k;
    gapA[static_cast<std::size_t>(r - 1)] = costs_.GapA[static_cast<std::size_t>(k)];
    // The boundary before item k has the value 2 * (n - k) in both directions, and a match of item
    // k has the odd number between its two boundaries. With n = 3 and k = 0, the boundaries are 6
    // and 4 and the match is 5.
    matchPosition[static_cast<std::size_t>(r - 1)] = 2 * (n - k) - 1;
    leftPosition[static_cast<std::size_t>(r)] = forward ? 2 * (n - k - 1) : 2 * (n - k);
  }
  for (int c = 1; c <= cols; ++c) {
    const int j = forward ? bLo + c - 1 : bHi - c;
    bIndex[static_cast<std::size_t>(c - 1)] = j;
    gapB[static_cast<std::size_t>(c - 1)] = costs_.GapB[static_cast<std::size_t>(j)];
  }
  // The rectangle holds plain pointers into the local vectors, so these must not be resized while
  // it is in use.
  const AlignmentRectangle rect{
      &costs_,       rows,       cols, aIndex.data(), gapA.data(), matchPosition.data(), leftPosition.data(),
      bIndex.data(), gapB.data()};

  std::vector<AlignmentScore> top(static_cast<std::size_t>(cols) + 1);
  FillTopBoundary(rect, AlignmentScore{}, top.data());
  const int tile = ChooseTileSize(rows, cols, processors_);
  // In the tiled case top goes in as the upper boundary and comes back as the last row.
  if (rows > tile || cols > tile) {
    std::vector<AlignmentScore> left(static_cast<std::size_t>(rows) + 1);
    FillLeftBoundary(rect, AlignmentScore{}, left.data());
    TileCallbacks callbacks;
    if (progress_) callbacks.AfterTileRow = [this](int width) { AdvanceProgress(width); };
    FillTiles(rect, tile, processors_ > 1, top.data(), left.data(), nullptr, 0, callbacks);
    return top;
  }
  std::vector<AlignmentScore> cur(static_cast<std::size_t>(cols) + 1);
  for (int r = 1; r <= rows; ++r) {
    const AlignmentScore& above = top[0];
    // Column 0 means that all A items so far are unpaired, so only the cost grows.
    cur[0] = {above.Cost + gapA[static_cast<std::size_t>(r - 1)], above.Matches, above.Exact, above.Position};
    ComputeRowSegment(rect, r, 0, cols, top.data(), cur.data(), nullptr);
    // The finished row becomes the one above the next, so two rows are enough and top holds the
    // last one at the end.
    std::swap(top, cur);
    AdvanceProgress(cols);
  }
  return top;
}

void LinearSpaceAligner::AdvanceProgress(std::int64_t units) {
  if (!progress_) return;
  // fetch_add returns the value before the addition, so units is added again to get this caller's
  // total.
  const std::int64_t done = workDone_.fetch_add(units) + units;
  const double x = static_cast<double>(done) / totalWork_;
  if (x < nextReport_.load(std::memory_order_relaxed)) return;
  std::lock_guard guard(reportLock_);
  // Another thread may have reported while this one waited for the lock, so the threshold is
  // tested again. Reports are therefore made one at a time, at least 0.002 of the work apart.
  if (x < nextReport_.load(std::memory_order_relaxed)) return;
  nextReport_.store(x + 0.002, std::memory_order_relaxed);
  progress_->Report(std::min(x, 1.0));
}

}  // namespace Ruvex::Core::Matching
