#include "Ruvex.Core/Comparison/Alignment/SheetMatcher.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Common/Platform/LargeBlockCache.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/SideBySide.h"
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

  // Solves run side by side answer ahead of the order in turn: the memo then
  // keeps two answers of each axis, so that one answered ahead is still found.
  explicit SolveMemo(std::size_t perAxis) : perAxis_(std::max<std::size_t>(1, perAxis)) {}

  const Pairing* Find(Axis axis, const Key& key) const {
    for (const auto& [known, result] : entries_[Slot(axis)])
      if (known == key) return &result;
    return nullptr;
  }
  // The newest first; the oldest beyond the capacity is dropped.
  void Keep(Axis axis, Key key, const Pairing& result) {
    auto& entries = entries_[Slot(axis)];
    if (entries.size() == perAxis_) entries.pop_back();
    entries.emplace(entries.begin(), std::move(key), result);
  }

 private:
  static std::size_t Slot(Axis axis) noexcept { return axis == Axis::Row ? 0 : 1; }
  std::size_t perAxis_;
  std::vector<std::pair<Key, Pairing>> entries_[2];
};

namespace {

// Side by side only between these many cells of both sheets: below, waking a
// second thread costs more than it saves; above, the second problem's lines
// and key index (about 40 bytes a cell) would raise the peak of a big pair.
constexpr std::size_t kFewestCellsSideBySide = 4'096;
constexpr std::size_t kMostCellsSideBySide = 8'000'000;
// Free memory asked for per cell before a second problem is built alongside.
constexpr std::uint64_t kFreeBytesPerCellSideBySide = 256;
// Side by side only with a processor beyond the two each solve's loops keep
// busy: on two, the second problem took the core that one solve's loops used
// anyway, and faulting in its memory cost more than the overlap (100,000 x 20
// on two cores: 3.45 s in turn against 3.76 s side by side, 283 against
// 404 MB). From three on, side by side is faster.
constexpr int kFewestProcessorsSideBySide = 3;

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
  Pairing result =
      AxisMatcher::Match({.Which = axis,
                          .GridA = context.GridA,
                          .GridB = context.GridB,
                          .OtherPairing = otherPairing,
                          .ConsiderGaps = considerGaps,
                          .CostModel = context.CostModel,
                          .MemoryMode = memoryMode,
                          .Progress = progress,
                          .Constraints = constraints,
                          .DisableBanding = disableBanding,
                          .BandBudgetBytes = options.SaveMemoryBandBudgetBytes,
                          .EmptyRunThreshold = options.EmptyRunThreshold,
                          .OnFallback = [&lowMemory, axis](LowMemoryReason reason, std::exception_ptr cause) {
                            lowMemory.Switched(axis, reason, std::move(cause));
                          }});
  // A solve that fell back changed the axis's settings: it is not kept under the old ones.
  if (memo && lowMemory.SettingsFor(axis, options) == std::pair{memoryMode, disableBanding})
    memo->Keep(axis, std::move(*key), result);
  return result;
}

std::optional<SheetMatcher::SideBySideAnswers> SheetMatcher::SolveSideBySide(const MatchContext& context,
                                                                             const SolveRequest& first,
                                                                             const SolveRequest& second,
                                                                             bool thenCross) {
  if (!context.SideBySide || first.Which == second.Which || !first.ConsiderGaps || !second.ConsiderGaps)
    return std::nullopt;
  auto* const memo = context.Memo;
  // A known answer leaves one solve to run: nothing to put beside it.
  if (memo && (memo->Find(first.Which, SolveMemo::KeyOf(context, first.Which, first.Other, true)) ||
               memo->Find(second.Which, SolveMemo::KeyOf(context, second.Which, second.Other, true))))
    return std::nullopt;
  struct Outcome {
    std::optional<Pairing> pairing;
    std::exception_ptr failure;
    std::atomic<bool> fellBack{false};
  };
  // first, second, first's cross, second's cross
  Outcome outcomes[4];
  const auto& options = context.Options;
  auto solve = [&](Axis axis, const Pairing* other, Outcome& outcome, MatchProgress* progress) {
    const auto [memoryMode, disableBanding] = context.LowMemory.SettingsFor(axis, options);
    try {
      outcome.pairing = AxisMatcher::Match(
          {.Which = axis,
           .GridA = context.GridA,
           .GridB = context.GridB,
           .OtherPairing = other,
           .ConsiderGaps = true,
           .CostModel = context.CostModel,
           .MemoryMode = memoryMode,
           .Progress = progress,
           .Constraints = context.ConstraintsOf(axis),
           .DisableBanding = disableBanding,
           .BandBudgetBytes = options.SaveMemoryBandBudgetBytes,
           .EmptyRunThreshold = options.EmptyRunThreshold,
           .OnFallback = [&outcome](LowMemoryReason, std::exception_ptr) { outcome.fellBack = true; }});
    } catch (...) {
      outcome.failure = std::current_exception();
    }
  };
  auto chain = [&](const SolveRequest& request, Outcome& own, Outcome& cross, MatchProgress* progress) {
    solve(request.Which, request.Other, own, progress);
    if (thenCross && own.pairing && !own.fellBack)
      solve(request.Which == Axis::Row ? Axis::Column : Axis::Row, &*own.pairing, cross, nullptr);
  };
  // Only the first solve reports as it goes; the others' ends are told after
  // it, in the order in turn.
  Common::SideBySide::Run([&] { chain(second, outcomes[1], outcomes[3], nullptr); },
                          [&] { chain(first, outcomes[0], outcomes[2], context.Progress); });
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
  if (std::any_of(std::begin(outcomes), std::end(outcomes), ranShort)) return std::nullopt;
  // In turn: first, second, then the cross solve of the second's answer
  // before that of the first's (columns first, rows first).
  struct Done {
    Axis axis;
    const Pairing* other;
    Outcome& outcome;
  };
  const Axis firstCross = first.Which == Axis::Row ? Axis::Column : Axis::Row;
  const Done order[] = {{first.Which, first.Other, outcomes[0]},
                        {second.Which, second.Other, outcomes[1]},
                        {first.Which, outcomes[1].pairing ? &*outcomes[1].pairing : nullptr, outcomes[3]},
                        {firstCross, outcomes[0].pairing ? &*outcomes[0].pairing : nullptr, outcomes[2]}};
  for (std::size_t k = 0; k < (thenCross ? 4u : 2u); ++k) {
    const Done& done = order[k];
    if (done.outcome.failure) std::rethrow_exception(done.outcome.failure);
    if (k > 0 && context.Progress) context.Progress->EndSolve(done.axis);
    if (memo) memo->Keep(done.axis, SolveMemo::KeyOf(context, done.axis, done.other, true), *done.outcome.pairing);
  }
  SideBySideAnswers answers{std::move(*outcomes[0].pairing), std::move(*outcomes[1].pairing), {}, {}};
  if (thenCross)
    answers.FirstCross = std::move(*outcomes[2].pairing), answers.SecondCross = std::move(*outcomes[3].pairing);
  return answers;
}

bool SheetMatcher::AllowsSideBySide(const SheetGrid& gridA, const SheetGrid& gridB, ILineCostModel& costModel) {
  if (Common::ProcessorCount::Get() < kFewestProcessorsSideBySide) return false;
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
  const bool sideBySide = AllowsSideBySide(gridA, gridB, costModel);
  // Large blocks freed on the way here (the sheets' reading and interning)
  // would sit idle in the cache through the solves, which ask for few such (a
  // kept block serves only a request of its size or less): given back, they
  // are off the peak.
  Common::Platform::LargeBlockCache::Shared().Release();
  SolveMemo memo(sideBySide ? 2 : 1);
  const MatchContext context{.GridA = gridA,
                             .GridB = gridB,
                             .Options = options,
                             .CostModel = costModel,
                             .Progress = progress,
                             .RowConstraints = rowConstraints ? &*rowConstraints : nullptr,
                             .ColumnConstraints = columnConstraints ? &*columnConstraints : nullptr,
                             .LowMemory = *lowMemory,
                             .Memo = &memo,
                             .SideBySide = sideBySide};

  // Columns first, then rows; neither sees the other.
  Pairing columns, rows;
  // Trying both orders, each order's first solve needs only one of these: the
  // rows given the columns follow the columns, and the columns given the rows
  // follow the rows, side by side.
  const bool both = options.ConsiderRowGaps && options.ConsiderColumnGaps && options.TryBothOrders;
  std::optional<SideBySideAnswers> opening =
      SolveSideBySide(context, {Axis::Column, nullptr, options.ConsiderColumnGaps},
                      {Axis::Row, nullptr, options.ConsiderRowGaps}, both);
  if (opening) {
    columns = std::move(opening->First), rows = std::move(opening->Second);
  } else {
    columns = Solve(context, Axis::Column, nullptr, options.ConsiderColumnGaps);
    rows = Solve(context, Axis::Row, nullptr, options.ConsiderRowGaps);
  }
  // An axis without gaps is paired by index; nothing alternates.
  if (!options.ConsiderRowGaps || !options.ConsiderColumnGaps) return {std::move(rows), std::move(columns)};
  if (!options.TryBothOrders) return DescendFrom(context, std::move(rows), std::move(columns), options.RowsFirst, 1);

  // Each order's second solve sees only its own first: the two may run side
  // by side. Should they have to run in turn, the orders' steps run as written
  // from here (finding what was answered in the memo), so a fallback changes
  // the same later solves it always did.
  std::optional<Pairings> columnsFirst, rowsFirst;
  if (opening) {
    const Pairing& columnsGivenRows = opening->SecondCross;
    const Pairing& rowsGivenColumns = opening->FirstCross;
    if (auto seconds =
            SolveSideBySide(context, {Axis::Row, &columnsGivenRows, true}, {Axis::Column, &rowsGivenColumns, true})) {
      columnsFirst.emplace(std::move(seconds->First), columnsGivenRows);
      rowsFirst.emplace(rowsGivenColumns, std::move(seconds->Second));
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
