#include "Ruvex.Core/Comparison/Alignment/SheetMatcher.h"

#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/AxisMatcher.h"

namespace Ruvex::Core::Comparison {

using Matching::Pairing;

class SheetMatcher::SolveMemo {
 public:
  // What one axis solve depends on that may change within one Match.
  struct Key {
    std::optional<Pairing> other;
    bool considerGaps;
    MemoryMode memoryMode;
    bool disableBanding;
    const AxisConstraints* constraints;
    bool operator==(const Key&) const = default;
  };

  static Key KeyOf(const MatchContext& context, Axis axis, const Pairing* otherPairing, bool considerGaps) {
    const auto [memoryMode, disableBanding] = context.LowMemory.SettingsFor(axis, context.Options);
    return Key{otherPairing ? std::optional<Pairing>(*otherPairing) : std::nullopt, considerGaps, memoryMode,
               disableBanding, context.ConstraintsOf(axis)};
  }

  const Pairing* Find(Axis axis, const Key& key) const {
    const auto& entry = entries_[Slot(axis)];
    return entry && entry->first == key ? &entry->second : nullptr;
  }
  void Keep(Axis axis, Key key, const Pairing& result) { entries_[Slot(axis)].emplace(std::move(key), result); }

 private:
  static std::size_t Slot(Axis axis) noexcept { return axis == Axis::Row ? 0 : 1; }
  std::optional<std::pair<Key, Pairing>> entries_[2];
};

namespace {

// Side by side only between these many cells of both sheets: below, waking a
// second thread costs more than it saves; above, the second problem's lines
// and key index (about 40 bytes a cell) would raise the peak of a big pair.
constexpr std::size_t kFewestCellsSideBySide = 4'096;
constexpr std::size_t kMostCellsSideBySide = 8'000'000;
// Free memory asked for per cell before a second problem is built alongside.
constexpr std::uint64_t kFreeBytesPerCellSideBySide = 256;

}  // namespace

Pairing SheetMatcher::Solve(const MatchContext& context, Axis axis, const Pairing* otherPairing, bool considerGaps) {
  const auto& options = context.Options;
  auto& lowMemory = context.LowMemory;
  auto* const memo = context.Memo;
  auto* const progress = context.Progress;
  const AxisConstraints* constraints = context.ConstraintsOf(axis);
  const auto [memoryMode, disableBanding] = lowMemory.SettingsFor(axis, options);
  std::optional<SolveMemo::Key> key;
  if (memo) {
    key.emplace(SolveMemo::KeyOf(context, axis, otherPairing, considerGaps));
    if (const Pairing* known = memo->Find(axis, *key)) {
      if (progress && considerGaps) progress->EndSolve(axis);
      return *known;
    }
  }
  Pairing result = AxisMatcher::Match(axis, context.GridA, context.GridB, otherPairing, considerGaps, context.CostModel,
                                      memoryMode, progress, constraints, disableBanding,
                                      options.SaveMemoryBandBudgetBytes, options.EmptyRunThreshold,
                                      [&lowMemory, axis](LowMemoryReason reason, std::exception_ptr cause) {
                                        lowMemory.Switched(axis, reason, std::move(cause));
                                      });
  // A solve that fell back changed the axis's settings: it is not kept under the old ones.
  if (memo && lowMemory.SettingsFor(axis, options) == std::pair{memoryMode, disableBanding})
    memo->Keep(axis, std::move(*key), result);
  return result;
}

std::optional<std::pair<Pairing, Pairing>> SheetMatcher::SolveSideBySide(const MatchContext& context,
                                                                         const SolveRequest& first,
                                                                         const SolveRequest& second) {
  if (!context.SideBySide || first.Which == second.Which || !first.ConsiderGaps || !second.ConsiderGaps)
    return std::nullopt;
  auto* const memo = context.Memo;
  std::optional<SolveMemo::Key> keys[2];
  if (memo) {
    keys[0].emplace(SolveMemo::KeyOf(context, first.Which, first.Other, true));
    keys[1].emplace(SolveMemo::KeyOf(context, second.Which, second.Other, true));
    // A known answer leaves one solve to run: nothing to put beside it.
    if (memo->Find(first.Which, *keys[0]) || memo->Find(second.Which, *keys[1])) return std::nullopt;
  }
  struct Outcome {
    std::optional<Pairing> pairing;
    std::exception_ptr failure;
    std::atomic<bool> fellBack{false};
  };
  Outcome outcomes[2];
  const auto& options = context.Options;
  // Only the first solve reports as it goes; the second's end is told after
  // the first's, as it would have been had they run in turn.
  auto run = [&](const SolveRequest& request, Outcome& outcome, MatchProgress* progress) {
    const auto [memoryMode, disableBanding] = context.LowMemory.SettingsFor(request.Which, options);
    try {
      outcome.pairing = AxisMatcher::Match(
          request.Which, context.GridA, context.GridB, request.Other, true, context.CostModel, memoryMode, progress,
          context.ConstraintsOf(request.Which), disableBanding, options.SaveMemoryBandBudgetBytes,
          options.EmptyRunThreshold, [&outcome](LowMemoryReason, std::exception_ptr) { outcome.fellBack = true; });
    } catch (...) {
      outcome.failure = std::current_exception();
    }
  };
  // Isolated, a thread waiting inside one solve never picks up the other whole.
  tbb::parallel_invoke(
      Common::RunContext::Wrap(
          [&] { tbb::this_task_arena::isolate([&] { run(first, outcomes[0], context.Progress); }); }),
      Common::RunContext::Wrap([&] { tbb::this_task_arena::isolate([&] { run(second, outcomes[1], nullptr); }); }));
  auto ranShort = [](const Outcome& outcome) {
    if (outcome.fellBack) return true;
    if (!outcome.failure) return false;
    try {
      std::rethrow_exception(outcome.failure);
    } catch (const std::bad_alloc&) {
      return true;
    } catch (...) {
      return false;
    }
  };
  if (ranShort(outcomes[0]) || ranShort(outcomes[1])) return std::nullopt;
  for (int k = 0; k < 2; ++k) {
    if (outcomes[k].failure) std::rethrow_exception(outcomes[k].failure);
    const SolveRequest& request = k == 0 ? first : second;
    if (k == 1 && context.Progress) context.Progress->EndSolve(request.Which);
    if (memo) memo->Keep(request.Which, std::move(*keys[k]), *outcomes[k].pairing);
  }
  return std::pair{std::move(*outcomes[0].pairing), std::move(*outcomes[1].pairing)};
}

bool SheetMatcher::AllowsSideBySide(const SheetGrid& gridA, const SheetGrid& gridB, ILineCostModel& costModel) {
  if (Common::ProcessorCount::Get() < 2) return false;
  const std::size_t cells = gridA.Sheet()->Cells().size() + gridB.Sheet()->Cells().size();
  if (cells < kFewestCellsSideBySide || cells > kMostCellsSideBySide) return false;
  const auto available = Common::MemoryGuard::AvailableBytes();
  if (available && *available / kFreeBytesPerCellSideBySide < cells) return false;
  return costModel.PrepareConcurrentBuilds(gridA, gridB);
}

SheetMatcher::Pairings SheetMatcher::Step(const MatchContext& context, const Pairing& rows, const Pairing& columns,
                                          bool rowsFirst) {
  if (rowsFirst) {
    Pairing newRows = Solve(context, Axis::Row, &columns, true);
    Pairing newColumns = Solve(context, Axis::Column, &newRows, true);
    return {std::move(newRows), std::move(newColumns)};
  }
  Pairing newColumns = Solve(context, Axis::Column, &rows, true);
  Pairing newRows = Solve(context, Axis::Row, &newColumns, true);
  return {std::move(newRows), std::move(newColumns)};
}

SheetMatcher::Pairings SheetMatcher::DescendFrom(const MatchContext& context, Pairing rows, Pairing columns,
                                                 bool rowsFirst, int firstStep) {
  const int bound = std::max(1, context.Options.MaxRcIterations);
  for (int step = firstStep; step < bound; ++step) {
    auto next = Step(context, rows, columns, rowsFirst);
    const bool converged = Same(next.second, columns) && Same(next.first, rows);
    rows = std::move(next.first);
    columns = std::move(next.second);
    if (converged) break;
  }
  return {std::move(rows), std::move(columns)};
}

// Two equal sheets whose costs are exact and never negative: in every solve the
// path that pairs each line with itself costs 0 and has the most matches, so
// it is the one best score every aligner finds (the band accepts it at its
// first width), and the alternation stops after its first step. Skipped are
// constraints, which may forbid that path, and a full table in the fast mode,
// whose size limit would raise a notice.
std::optional<SheetMatcher::Pairings> SheetMatcher::MatchEqualSheets(const SheetGrid& gridA, const SheetGrid& gridB,
                                                                     const ComparisonOptions& options,
                                                                     ILineCostModel& costModel, MatchProgress* progress,
                                                                     const LowMemorySwitch& lowMemory) {
  if (!options.RowPins.empty() || !options.RowAntiPins.empty() || !options.ColumnPins.empty() ||
      !options.ColumnAntiPins.empty())
    return std::nullopt;
  for (const Axis axis : {Axis::Row, Axis::Column}) {
    const auto [memoryMode, disableBanding] = lowMemory.SettingsFor(axis, options);
    if (memoryMode == MemoryMode::Fast && disableBanding) return std::nullopt;
  }
  if (!costModel.SidesAreEqualAndExact(gridA, gridB)) return std::nullopt;

  auto pairingOf = [&](Axis axis, bool considerGaps) {
    if (!considerGaps) return AxisMatcher::Identity(axis, gridA, gridB);
    const auto& sheet = *gridA.Sheet();
    const auto& indexes = axis == Axis::Row ? gridA.RowIndexes() : gridA.ColumnIndexes();
    const int lines =
        std::max(axis == Axis::Row ? sheet.RowCount() : sheet.ColumnCount(), indexes.empty() ? 0 : indexes.back() + 1);
    Pairing pairs;
    pairs.reserve(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) pairs.push_back(Matching::Correspondence::Matched(i, i));
    return pairs;
  };
  // The solves that would have run end one after another as they would have.
  auto solved = [progress](Axis axis) {
    if (progress) progress->EndSolve(axis);
  };
  auto stepped = [&](bool rowsFirst) {
    solved(rowsFirst ? Axis::Row : Axis::Column);
    solved(rowsFirst ? Axis::Column : Axis::Row);
  };
  if (options.ConsiderColumnGaps) solved(Axis::Column);
  if (options.ConsiderRowGaps) solved(Axis::Row);
  if (options.ConsiderRowGaps && options.ConsiderColumnGaps) {
    if (options.TryBothOrders)
      stepped(false), stepped(true);
    else if (std::max(1, options.MaxRcIterations) > 1)
      stepped(options.RowsFirst);
  }
  return Pairings{pairingOf(Axis::Row, options.ConsiderRowGaps), pairingOf(Axis::Column, options.ConsiderColumnGaps)};
}

SheetMatcher::Pairings SheetMatcher::Match(const SheetGrid& gridA, const SheetGrid& gridB,
                                           const ComparisonOptions& options, ILineCostModel& costModel,
                                           MatchProgress* progress, LowMemorySwitch* lowMemory) {
  std::optional<LowMemorySwitch> ownSwitch;
  if (!lowMemory) lowMemory = &ownSwitch.emplace("", "");
  if (auto equal = MatchEqualSheets(gridA, gridB, options, costModel, progress, *lowMemory)) return std::move(*equal);
  const auto rowConstraints = AxisConstraints::FromOptions(options, Axis::Row);
  const auto columnConstraints = AxisConstraints::FromOptions(options, Axis::Column);
  SolveMemo memo;
  const MatchContext context{.GridA = gridA,
                             .GridB = gridB,
                             .Options = options,
                             .CostModel = costModel,
                             .Progress = progress,
                             .RowConstraints = rowConstraints ? &*rowConstraints : nullptr,
                             .ColumnConstraints = columnConstraints ? &*columnConstraints : nullptr,
                             .LowMemory = *lowMemory,
                             .Memo = &memo,
                             .SideBySide = AllowsSideBySide(gridA, gridB, costModel)};

  // Columns first, then rows; neither sees the other.
  Pairing columns, rows;
  if (auto both = SolveSideBySide(context, {Axis::Column, nullptr, options.ConsiderColumnGaps},
                                  {Axis::Row, nullptr, options.ConsiderRowGaps})) {
    columns = std::move(both->first), rows = std::move(both->second);
  } else {
    columns = Solve(context, Axis::Column, nullptr, options.ConsiderColumnGaps);
    rows = Solve(context, Axis::Row, nullptr, options.ConsiderRowGaps);
  }
  // An axis without gaps is paired by index; nothing alternates.
  if (!options.ConsiderRowGaps || !options.ConsiderColumnGaps) return {std::move(rows), std::move(columns)};
  if (!options.TryBothOrders) return DescendFrom(context, std::move(rows), std::move(columns), options.RowsFirst, 1);

  // The first solve of each order sees only the pairings above, and the second
  // only its own order's first: each two may run side by side. Should a pair
  // have to run in turn, the orders' steps run as written from there, so a
  // fallback changes the same later solves it always did.
  std::optional<Pairings> columnsFirst, rowsFirst;
  if (auto firsts = SolveSideBySide(context, {Axis::Column, &rows, true}, {Axis::Row, &columns, true})) {
    if (auto seconds =
            SolveSideBySide(context, {Axis::Row, &firsts->first, true}, {Axis::Column, &firsts->second, true})) {
      columnsFirst.emplace(std::move(seconds->first), std::move(firsts->first));
      rowsFirst.emplace(std::move(firsts->second), std::move(seconds->second));
    }
  }
  if (!columnsFirst) {
    columnsFirst = Step(context, rows, columns, false);
    rowsFirst = Step(context, rows, columns, true);
  }
  if (Same(columnsFirst->first, rowsFirst->first) && Same(columnsFirst->second, rowsFirst->second))
    return std::move(*columnsFirst);
  auto a = DescendFrom(context, std::move(columnsFirst->first), std::move(columnsFirst->second), false, 2);
  auto b = DescendFrom(context, std::move(rowsFirst->first), std::move(rowsFirst->second), true, 2);
  // Ties go to the columns-first result.
  return TotalCost(gridA, gridB, a, costModel) <= TotalCost(gridA, gridB, b, costModel) ? a : b;
}

double SheetMatcher::TotalCost(const SheetGrid& gridA, const SheetGrid& gridB, const Pairings& pairings,
                               ILineCostModel& costModel) {
  auto lineAt = [](const LineList& lines, int index) -> const LineRef& {
    return index >= 0 && static_cast<std::size_t>(index) < lines.size() ? lines[static_cast<std::size_t>(index)]
                                                                        : Line::Empty();
  };
  double total = 0;
  const LineMatchingProblem rows = costModel.Build(Axis::Row, gridA, gridB, &pairings.second);
  for (const auto& c : pairings.first) {
    if (c.IsMatched())
      total += rows.Diff(lineAt(rows.LinesA, c.A), lineAt(rows.LinesB, c.B));
    else if (c.A >= 0)
      total += rows.GapA(lineAt(rows.LinesA, c.A));
    else if (c.B >= 0)
      total += rows.GapB(lineAt(rows.LinesB, c.B));
  }
  const LineMatchingProblem columns = costModel.Build(Axis::Column, gridA, gridB, nullptr);
  for (const auto& c : pairings.second) {
    if (c.IsMatched()) continue;
    if (c.A >= 0)
      total += columns.GapA(lineAt(columns.LinesA, c.A));
    else if (c.B >= 0)
      total += columns.GapB(lineAt(columns.LinesB, c.B));
  }
  return total;
}

}  // namespace Ruvex::Core::Comparison
