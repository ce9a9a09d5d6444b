#include "Ruvex.Core/Comparison/Alignment/AxisMatcher.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/Alignment/BandWidthGuess.h"
#include "Ruvex.Core/Comparison/Alignment/EmptyRunCompression.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Core/Matching/MinimumEditDistanceMatcher.h"

namespace Ruvex::Core::Comparison {

using Matching::Correspondence;
using Matching::Pairing;

Pairing AxisMatcher::Match(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB, const Pairing* otherPairing,
                           bool considerGaps, ILineCostModel& costModel, MemoryMode memoryMode, MatchProgress* progress,
                           const AxisConstraints* constraints, bool disableBanding, std::int64_t bandBudgetBytes,
                           int emptyRunThreshold, FallbackFunction onFallback) {
  if (!considerGaps) return Identity(axis, gridA, gridB);
  // A cancelled run stops between the steps of a solve.
  Common::RunCancellation::ThrowIfRequested();
  const LineMatchingProblem problem = costModel.Build(axis, gridA, gridB, otherPairing);
  Common::RunCancellation::ThrowIfRequested();
  std::optional<MatchProgress::SolveReporter> reporter;
  if (progress) reporter.emplace(progress->ReporterFor(axis));
  SolveSettings settings;
  settings.OnFallback = std::move(onFallback);
  settings.BandBudgetBytes = bandBudgetBytes;
  settings.MemoryMode = memoryMode;
  settings.EmptyRunThreshold = emptyRunThreshold;
  settings.DisableBanding = disableBanding;
  Common::IProgress* sink = reporter ? &*reporter : nullptr;
  Pairing pairing =
      constraints ? SolveConstrained(problem, settings, sink, *constraints) : Solve(problem, settings, sink, nullptr);
  if (progress) progress->EndSolve(axis);
  return pairing;
}

Pairing AxisMatcher::Identity(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB) {
  int lo = std::numeric_limits<int>::max(), hi = -1;
  for (const SheetGrid* grid : {&gridA, &gridB}) {
    const auto& indexes = axis == Axis::Row ? grid->RowIndexes() : grid->ColumnIndexes();
    if (indexes.empty()) continue;
    lo = std::min(lo, indexes.front());
    hi = std::max(hi, indexes.back());
  }
  Pairing pairs;
  if (hi < 0) return pairs;
  pairs.reserve(static_cast<std::size_t>(hi - lo + 1));
  for (int i = lo; i <= hi; ++i) pairs.push_back(Correspondence::Matched(i, i));
  return pairs;
}

Pairing AxisMatcher::Solve(const LineMatchingProblem& problem, const SolveSettings& settings,
                           Common::IProgress* progress, const AxisConstraints* constraints) {
  return SolveSegment(problem.LinesA, problem.LinesB, problem, settings, progress,
                      constraints ? constraints->Forbidden : ForbiddenFunction{},
                      constraints ? constraints->AntiPinnedA.get() : nullptr,
                      constraints ? constraints->AntiPinnedB.get() : nullptr);
}

Pairing AxisMatcher::SolveConstrained(const LineMatchingProblem& problem, const SolveSettings& settings,
                                      Common::IProgress* progress, const AxisConstraints& constraints) {
  if (constraints.Pins.empty()) return Solve(problem, settings, progress, &constraints);
  const int countA = static_cast<int>(problem.LinesA.size());
  const int countB = static_cast<int>(problem.LinesB.size());

  struct Segment {
    int startA, endA, startB, endB;
  };
  std::vector<Segment> segments;
  int nextA = 0, nextB = 0;
  for (const auto& [pinA, pinB] : constraints.Pins) {
    const int startA = std::min(nextA, countA), startB = std::min(nextB, countB);
    segments.push_back(
        {startA, std::max(startA, std::min(pinA, countA)), startB, std::max(startB, std::min(pinB, countB))});
    nextA = pinA + 1, nextB = pinB + 1;
  }
  const int lastA = std::min(nextA, countA), lastB = std::min(nextB, countB);
  segments.push_back({lastA, countA, lastB, countB});

  double total = 0;
  for (const Segment& s : segments) total += static_cast<double>(s.endA - s.startA) * (s.endB - s.startB);

  Pairing result;
  double done = 0;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const Segment& s = segments[k];
    if (s.endA > s.startA || s.endB > s.startB) {
      const double area = static_cast<double>(s.endA - s.startA) * (s.endB - s.startB);
      std::optional<ScaledProgress> slice;
      if (progress && total > 0) slice.emplace(progress, done / total, (done + area) / total);
      ForbiddenFunction forbidden;
      if (constraints.Forbidden)
        forbidden = [inner = constraints.Forbidden, startA = s.startA, startB = s.startB](int a, int b) {
          return inner(a + startA, b + startB);
        };
      const auto localA = LocalSet(constraints.AntiPinnedA.get(), s.startA, s.endA);
      const auto localB = LocalSet(constraints.AntiPinnedB.get(), s.startB, s.endB);
      const Pairing part = SolveSegment(
          Slice(problem.LinesA, s.startA, s.endA), Slice(problem.LinesB, s.startB, s.endB), problem, settings,
          slice ? &*slice : nullptr, forbidden, localA ? &*localA : nullptr, localB ? &*localB : nullptr);
      for (const Correspondence& c : part) result.push_back(Offset(c, s.startA, s.startB));
      done += area;
    }
    if (k + 1 < segments.size())
      result.push_back(Correspondence::Matched(constraints.Pins[k].first, constraints.Pins[k].second));
  }
  return result;
}

Pairing AxisMatcher::SolveSegment(const LineList& linesA, const LineList& linesB, const LineMatchingProblem& problem,
                                  const SolveSettings& settings, Common::IProgress* progress,
                                  const ForbiddenFunction& forbidden, const std::set<int>* antiPinnedA,
                                  const std::set<int>* antiPinnedB) {
  const auto compressedA = EmptyRunCompression::Compress(linesA, settings.EmptyRunThreshold, antiPinnedA);
  const auto compressedB = EmptyRunCompression::Compress(linesB, settings.EmptyRunThreshold, antiPinnedB);
  if (!compressedA && !compressedB)
    return CreateMatcher(problem, settings, progress, forbidden)->MakePairs(linesA, linesB);

  // The aligner sees compressed indexes; the forbidden pairs are named by full ones.
  ForbiddenFunction mapped;
  if (forbidden)
    mapped = [&forbidden, &compressedA, &compressedB](int a, int b) {
      return forbidden(compressedA ? compressedA->Original[static_cast<std::size_t>(a)] : a,
                       compressedB ? compressedB->Original[static_cast<std::size_t>(b)] : b);
    };
  const LineList& keptA = compressedA ? compressedA->Lines : linesA;
  const LineList& keptB = compressedB ? compressedB->Lines : linesB;
  const Pairing pairing = CreateMatcher(problem, settings, progress, mapped)->MakePairs(keptA, keptB);
  return EmptyRunCompression::Expand(pairing, compressedA ? &*compressedA : nullptr,
                                     compressedB ? &*compressedB : nullptr, linesA, linesB, antiPinnedA, antiPinnedB);
}

std::shared_ptr<Matching::TableEditDistanceMatcher<LineRef>> AxisMatcher::CreateMatcher(
    const LineMatchingProblem& problem, const SolveSettings& settings, Common::IProgress* progress,
    const ForbiddenFunction& forbidden) {
  auto linear =
      std::make_shared<Matching::MinimumEditDistanceMatcher<LineRef>>(problem.GapA, problem.GapB, problem.Diff);
  linear->Progress = progress;
  linear->Forbidden = forbidden;
  linear->AllowGainlessMatch = problem.AllowGainlessMatch;

  auto table = std::make_shared<Matching::TableEditDistanceMatcher<LineRef>>(problem.GapA, problem.GapB, problem.Diff);
  table->Progress = progress;
  table->Forbidden = forbidden;
  table->AllowGainlessMatch = problem.AllowGainlessMatch;
  table->OutFloors = problem.OutFloors;
  table->DiffRows = problem.DiffRows;
  table->UseBand = !settings.DisableBanding;
  table->BandWidthGuess = &BandWidthGuess::For;
  auto viaLinear = [linear](std::span<const LineRef> a, std::span<const LineRef> b) { return linear->MakePairs(a, b); };
  if (settings.MemoryMode == MemoryMode::SaveMemory) {
    table->BandBudgetBytes = settings.BandBudgetBytes;
    table->LowMemoryMatcher = viaLinear;
  } else {
    table->CapacityFallback = viaLinear;
    if (settings.OnFallback)
      table->FallbackObserver = [onFallback = settings.OnFallback](std::exception_ptr failure) {
        LowMemoryReason reason = LowMemoryReason::TableLimit;
        try {
          std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
          reason = LowMemoryReason::OutOfMemory;
        } catch (...) {
        }
        onFallback(reason, failure);
      };
  }
  return table;
}

LineList AxisMatcher::Slice(const LineList& lines, int start, int end) {
  return LineList(lines.begin() + start, lines.begin() + end);
}

Correspondence AxisMatcher::Offset(const Correspondence& c, int startA, int startB) {
  return {c.A < 0 ? c.A : c.A + startA, c.B < 0 ? c.B : c.B + startB};
}

std::optional<std::set<int>> AxisMatcher::LocalSet(const std::set<int>* set, int start, int end) {
  if (!set) return std::nullopt;
  std::set<int> local;
  for (auto it = set->lower_bound(start); it != set->end() && *it < end; ++it) local.insert(*it - start);
  if (local.empty()) return std::nullopt;
  return local;
}

}  // namespace Ruvex::Core::Comparison
