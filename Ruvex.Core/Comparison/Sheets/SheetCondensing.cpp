#include "Ruvex.Core/Comparison/Sheets/SheetCondensing.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "Ruvex.Core/Comparison/Objects/ObjectMatcher.h"

namespace Ruvex::Core::Comparison {

using Matching::Correspondence;
using Pairs = Common::RunList<Correspondence>;
using Lines = Common::RunList<int>;
using Scores = Common::RunList<LineMatchQuality>;

namespace {

std::atomic<std::int64_t> minimumRemoved{SheetCondensing::MinimumRemoved};

// Options that name lines of the sheets would have to be condensed too.
bool NamesLines(const ComparisonOptions& o) {
  return !o.RowPins.empty() || !o.ColumnPins.empty() || !o.RowAntiPins.empty() || !o.ColumnAntiPins.empty() ||
         !o.RowWeightFactorsA.empty() || !o.RowWeightFactorsB.empty() || !o.ColumnWeightFactorsA.empty() ||
         !o.ColumnWeightFactorsB.empty() || !o.PerSheetPins.empty() || !o.PerSheetWeightFactors.empty();
}

// The lines of one axis that hold a cell or an uncached formula on either side, ascending.
// Lines are flagged rather than sorted: both sides' cells number millions on
// far fewer lines, and sorting a line per cell held up every other processor.
// Lines past what flags cheaply cover (a hostile address) are sorted instead.
std::vector<int> OccupiedLines(const Model::Sheet& a, const Model::Sheet& b, bool rows) {
  std::size_t entries = 0;
  for (const Model::Sheet* sheet : {&a, &b}) entries += sheet->Cells().size() + sheet->UncachedFormulaCells().size();
  const std::size_t flagLimit = std::max<std::size_t>(std::size_t{1} << 21, 2 * entries);
  std::vector<char> flags;
  bool flagged = true;
  const auto flag = [&](int line) {
    const auto at = static_cast<std::size_t>(line);
    if (line < 0 || at >= flagLimit) return flagged = false;
    if (at >= flags.size()) flags.resize(std::min(std::max(at + 1, 2 * flags.size()), flagLimit), 0);
    flags[at] = 1;
    return true;
  };
  for (const Model::Sheet* sheet : {&a, &b}) {
    for (const Model::Cell& cell : sheet->Cells())
      if (!flag(rows ? cell.Row() : cell.Column())) break;
    for (const auto& [row, column] : sheet->UncachedFormulaCells())
      if (!flagged || !flag(rows ? row : column)) break;
    if (!flagged) break;
  }
  std::vector<int> lines;
  if (flagged) {
    for (std::size_t line = 0; line < flags.size(); ++line)
      if (flags[line]) lines.push_back(static_cast<int>(line));
    return lines;
  }
  lines.reserve(entries);
  for (const Model::Sheet* sheet : {&a, &b}) {
    for (const Model::Cell& cell : sheet->Cells()) lines.push_back(rows ? cell.Row() : cell.Column());
    for (const auto& [row, column] : sheet->UncachedFormulaCells()) lines.push_back(rows ? row : column);
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// Gaps longer than twice `keep` lose all but `keep` lines at each end.
SheetCondensing::AxisMap CutsOf(const std::vector<int>& occupied, int keep) {
  SheetCondensing::AxisMap map;
  int previous = -1;
  std::int64_t removed = 0;
  for (const int line : occupied) {
    const std::int64_t gap = static_cast<std::int64_t>(line) - previous - 1;
    if (gap > 2 * static_cast<std::int64_t>(keep)) {
      const int first = previous + 1 + keep;
      const int count = static_cast<int>(gap - 2 * keep);
      map.Cuts.push_back({first, count, static_cast<int>(first - 1 - removed), static_cast<int>(removed + count)});
      removed += count;
    }
    previous = line;
  }
  return map;
}

SheetPtr Condensed(const Model::Sheet& sheet, const SheetCondensing::AxisMap& rows,
                   const SheetCondensing::AxisMap& columns) {
  std::vector<Model::Cell> cells;
  cells.reserve(sheet.Cells().size());
  for (const Model::Cell& cell : sheet.Cells())
    cells.push_back(cell.MovedTo(rows.ToCondensed(cell.Row()), columns.ToCondensed(cell.Column())));
  // Objects are matched on the sheets themselves, through the expanded pairings.
  auto condensed = std::make_shared<Model::Sheet>(sheet.Name(), std::move(cells),
                                                  std::make_shared<const std::vector<Model::SheetObject>>());
  std::vector<Model::Sheet::CellPosition> uncached;
  uncached.reserve(sheet.UncachedFormulaCells().size());
  for (const auto& [row, column] : sheet.UncachedFormulaCells())
    uncached.emplace_back(rows.ToCondensed(row), columns.ToCondensed(column));
  condensed->SetUncachedFormulaCells(std::move(uncached));
  return condensed;
}

// What the expansion needs to know of one side's condensed lines on one axis.
struct SideLines {
  std::vector<char> hasCells;  // by condensed line
  // The line has a cell in a line of the other axis that the final pairing
  // matches: it certainly had tokens when the axis was aligned.
  std::vector<char> certain;
  int extent = 0;
  bool HasCells(int line) const { return line >= 0 && hasCells[static_cast<std::size_t>(line)]; }
  bool Certain(int line) const { return line >= 0 && certain[static_cast<std::size_t>(line)]; }
};

SideLines SideLinesOf(const Model::Sheet& condensed, bool rows, const Pairs& cross, bool sideA) {
  SideLines side;
  side.extent = rows ? condensed.RowCount() : condensed.ColumnCount();
  side.hasCells.assign(static_cast<std::size_t>(side.extent), 0);
  side.certain.assign(static_cast<std::size_t>(side.extent), 0);
  std::vector<char> matchedCross;
  for (const Correspondence c : cross) {
    const int at = sideA ? c.A : c.B;
    if (at < 0 || !c.IsMatched()) continue;
    if (matchedCross.size() <= static_cast<std::size_t>(at)) matchedCross.resize(static_cast<std::size_t>(at) + 1, 0);
    matchedCross[static_cast<std::size_t>(at)] = 1;
  }
  for (const Model::Cell& cell : condensed.Cells()) {
    const auto line = static_cast<std::size_t>(rows ? cell.Row() : cell.Column());
    const auto across = static_cast<std::size_t>(rows ? cell.Column() : cell.Row());
    side.hasCells[line] = 1;
    if (across < matchedCross.size() && matchedCross[across]) side.certain[line] = 1;
  }
  return side;
}

// A stretch of the aligner's empty lines: its A lines from a0 and its B lines
// from b0, laid out as the aligner lays out every such stretch: the leading A
// lines alone, the last A lines paired with the first B lines, the remaining
// B lines alone.
void EmitStretch(int a0, int countA, int b0, int countB, Pairs& out) {
  const int paired = std::min(countA, countB);
  out.AppendRun({a0, -1}, static_cast<std::size_t>(countA - paired));
  out.AppendRun({a0 + countA - paired, b0}, static_cast<std::size_t>(paired));
  out.AppendRun({-1, b0 + paired}, static_cast<std::size_t>(countB - paired));
}

struct ExpandedAxis {
  Pairs pairing;
  bool oneSidedChanged = false;  // removed lines ended up alone
};

// The condensed pairing of one axis in the sheets' own lines.
std::optional<ExpandedAxis> ExpandAxis(const std::vector<Correspondence>& pairing, const SheetCondensing::AxisMap& map,
                                       const SideLines& a, const SideLines& b, bool considerGaps) {
  ExpandedAxis out;
  const auto original = [&](const Correspondence& c) {
    return Correspondence{c.A < 0 ? -1 : map.ToOriginal(c.A), c.B < 0 ? -1 : map.ToOriginal(c.B)};
  };
  if (!considerGaps) {
    // Paired by index over the lines the sheets span.
    for (std::size_t k = 0; k < pairing.size(); ++k) {
      const Correspondence& c = pairing[k];
      if (!c.IsMatched() || c.A != c.B || (k > 0 && c.A != pairing[k - 1].A + 1)) return std::nullopt;
    }
    if (!pairing.empty()) {
      const int first = map.ToOriginal(pairing.front().A), last = map.ToOriginal(pairing.back().A);
      out.pairing.AppendRun({first, first}, static_cast<std::size_t>(last - first + 1));
    }
    return out;
  }

  // Stretches of entries whose lines hold no cell.
  const std::size_t n = pairing.size();
  std::vector<int> stretch(n, -1);
  std::vector<std::pair<std::size_t, std::size_t>> stretches;  // [begin, end) entries
  for (std::size_t k = 0; k < n;) {
    const auto empty = [&](std::size_t i) { return !a.HasCells(pairing[i].A) && !b.HasCells(pairing[i].B); };
    if (!empty(k)) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < n && empty(end)) stretch[end++] = static_cast<int>(stretches.size());
    stretches.emplace_back(k, end);
    k = end;
  }
  // Where each condensed line stands in the pairing.
  std::vector<int> atA(static_cast<std::size_t>(a.extent), -1), atB(static_cast<std::size_t>(b.extent), -1);
  for (std::size_t k = 0; k < n; ++k) {
    if (pairing[k].A >= 0 && pairing[k].A < a.extent) atA[static_cast<std::size_t>(pairing[k].A)] = static_cast<int>(k);
    if (pairing[k].B >= 0 && pairing[k].B < b.extent) atB[static_cast<std::size_t>(pairing[k].B)] = static_cast<int>(k);
  }
  // Each removed middle joins the stretch that holds the lines on both of its
  // sides, on each side that has those lines.
  std::vector<int> extraA(stretches.size(), 0), extraB(stretches.size(), 0);
  const auto join = [&](const std::vector<int>& at, int extent, const SheetCondensing::AxisMap::Cut& cut,
                        std::vector<int>& extra) {
    if (cut.After + 1 >= extent) return true;  // beyond this side's lines
    const int before = at[static_cast<std::size_t>(cut.After)], after = at[static_cast<std::size_t>(cut.After) + 1];
    if (before < 0 || after < 0) return false;
    const int s = stretch[static_cast<std::size_t>(before)];
    if (s < 0 || s != stretch[static_cast<std::size_t>(after)]) return false;
    extra[static_cast<std::size_t>(s)] += cut.Count;
    return true;
  };
  for (const auto& cut : map.Cuts)
    if (!join(atA, a.extent, cut, extraA) || !join(atB, b.extent, cut, extraB)) return std::nullopt;

  for (std::size_t k = 0; k < n;) {
    const int s = stretch[k];
    if (s < 0 || (extraA[static_cast<std::size_t>(s)] == 0 && extraB[static_cast<std::size_t>(s)] == 0)) {
      out.pairing.push_back(original(pairing[k++]));
      continue;
    }
    const auto [begin, end] = stretches[static_cast<std::size_t>(s)];
    // The stretch is the aligner's own only where the entries around it
    // certainly hold a line with tokens.
    const auto certain = [&](std::size_t i) { return a.Certain(pairing[i].A) || b.Certain(pairing[i].B); };
    if ((begin > 0 && !certain(begin - 1)) || (end < n && !certain(end))) return std::nullopt;
    int firstA = -1, countA = 0, firstB = -1, countB = 0;
    for (std::size_t i = begin; i < end; ++i) {
      if (pairing[i].A >= 0) firstA = firstA < 0 ? pairing[i].A : std::min(firstA, pairing[i].A), ++countA;
      if (pairing[i].B >= 0) firstB = firstB < 0 ? pairing[i].B : std::min(firstB, pairing[i].B), ++countB;
    }
    const int fullA = countA + extraA[static_cast<std::size_t>(s)],
              fullB = countB + extraB[static_cast<std::size_t>(s)];
    out.oneSidedChanged |= std::abs(fullA - fullB) != std::abs(countA - countB);
    EmitStretch(firstA < 0 ? 0 : map.ToOriginal(firstA), fullA, firstB < 0 ? 0 : map.ToOriginal(firstB), fullB,
                out.pairing);
    k = end;
  }
  return out;
}

// The lines alone in the pairing that did not move, in pairing order.
std::pair<Lines, Lines> OneSided(const Pairs& pairing, const std::vector<LineMatchQuality>& moved) {
  std::vector<int> movedA, movedB;
  for (const auto& m : moved) movedA.push_back(m.IndexA), movedB.push_back(m.IndexB);
  std::sort(movedA.begin(), movedA.end());
  std::sort(movedB.begin(), movedB.end());
  const auto add = [](Lines& out, int first, int count, const std::vector<int>& skip) {
    auto it = std::lower_bound(skip.begin(), skip.end(), first);
    for (int line = first; line < first + count;) {
      const int stop = it != skip.end() && *it < first + count ? *it : first + count;
      out.AppendRun(line, static_cast<std::size_t>(stop - line));
      line = stop + 1;
      if (it != skip.end() && *it < first + count) ++it;
    }
  };
  std::pair<Lines, Lines> out;
  for (std::size_t r = 0; r < pairing.Runs().size(); ++r) {
    const Correspondence c = pairing.Runs()[r].First;
    const int count = static_cast<int>(pairing.RunLength(r));
    if (c.A >= 0 && c.B < 0) add(out.first, c.A, count, movedA);
    if (c.A < 0 && c.B >= 0) add(out.second, c.B, count, movedB);
  }
  return out;
}

// The scores of the matched pairs of the expanded pairing: those of the
// condensed comparison for pairs of kept lines it matched, none for the rest
// (lines without cells, whose tallies are empty).
Scores ExpandScores(const Pairs& pairing, const Scores& condensed, const SheetCondensing::AxisMap& map) {
  std::unordered_map<std::uint64_t, std::pair<int, int>> found;
  found.reserve(condensed.size());
  for (const LineMatchQuality q : condensed)
    if (q.Agree != 0 || q.Diff != 0)
      found.emplace((static_cast<std::uint64_t>(q.IndexA) << 32) | static_cast<std::uint32_t>(q.IndexB),
                    std::pair(q.Agree, q.Diff));
  std::unordered_map<std::uint64_t, std::pair<int, int>> byOriginal;
  byOriginal.reserve(found.size());
  for (const auto& [key, counts] : found) {
    const int a = map.ToOriginal(static_cast<int>(key >> 32)), b = map.ToOriginal(static_cast<int>(key & 0xffffffffu));
    byOriginal.emplace((static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b), counts);
  }
  std::vector<int> linesA;
  linesA.reserve(byOriginal.size());
  for (const auto& [key, counts] : byOriginal) linesA.push_back(static_cast<int>(key >> 32));
  std::sort(linesA.begin(), linesA.end());

  Scores out;
  for (std::size_t r = 0; r < pairing.Runs().size(); ++r) {
    const Correspondence c = pairing.Runs()[r].First;
    if (!c.IsMatched()) continue;
    const int count = static_cast<int>(pairing.RunLength(r));
    int at = c.A;  // first A line of the run not yet scored
    for (auto it = std::lower_bound(linesA.begin(), linesA.end(), c.A); it != linesA.end() && *it < c.A + count; ++it) {
      const int b = c.B + (*it - c.A);
      const auto hit = byOriginal.find((static_cast<std::uint64_t>(*it) << 32) | static_cast<std::uint32_t>(b));
      if (hit == byOriginal.end()) continue;
      out.AppendRun({at, c.B + (at - c.A), 0, 0}, static_cast<std::size_t>(*it - at));
      out.push_back({*it, b, hit->second.first, hit->second.second});
      at = *it + 1;
    }
    out.AppendRun({at, c.B + (at - c.A), 0, 0}, static_cast<std::size_t>(c.A + count - at));
  }
  return out;
}

Model::Cell Uncondensed(const Model::Cell& cell, const SheetCondensing::AxisMap& rows,
                        const SheetCondensing::AxisMap& columns) {
  return cell.MovedTo(rows.ToOriginal(cell.Row()), columns.ToOriginal(cell.Column()));
}

std::vector<LineMatchQuality> UncondensedMoves(const SharedList<LineMatchQuality>& moves,
                                               const SheetCondensing::AxisMap& map) {
  std::vector<LineMatchQuality> out;
  out.reserve(moves.size());
  for (const auto& m : moves) out.push_back({map.ToOriginal(m.IndexA), map.ToOriginal(m.IndexB), m.Agree, m.Diff});
  return out;
}

}  // namespace

std::int64_t SheetCondensing::AxisMap::Removed() const noexcept {
  std::int64_t removed = 0;
  for (const Cut& cut : Cuts) removed += cut.Count;
  return removed;
}

int SheetCondensing::AxisMap::ToOriginal(int condensed) const noexcept {
  // The last cut before the line.
  const auto it = std::partition_point(Cuts.begin(), Cuts.end(), [&](const Cut& cut) { return cut.After < condensed; });
  return it == Cuts.begin() ? condensed : condensed + std::prev(it)->Through;
}

int SheetCondensing::AxisMap::ToCondensed(int original) const noexcept {
  const auto it = std::partition_point(Cuts.begin(), Cuts.end(), [&](const Cut& cut) { return cut.First <= original; });
  return it == Cuts.begin() ? original : original - std::prev(it)->Through;
}

std::optional<SheetCondensing> SheetCondensing::Plan(const SheetPtr& a, const SheetPtr& b,
                                                     const ComparisonOptions& options) {
  if (!a || !b || options.EmptyRunThreshold <= 1 || NamesLines(options)) return std::nullopt;
  // Head and tail of a stretch outlast the aligner's own cut of an empty run.
  const int keep = options.EmptyRunThreshold + 1;
  SheetCondensing plan;
  plan.rows_ = CutsOf(OccupiedLines(*a, *b, true), keep);
  plan.columns_ = CutsOf(OccupiedLines(*a, *b, false), keep);
  if (plan.rows_.Removed() + plan.columns_.Removed() < std::max<std::int64_t>(1, minimumRemoved.load()))
    return std::nullopt;
  plan.condensedA_ = Condensed(*a, plan.rows_, plan.columns_);
  plan.condensedB_ = Condensed(*b, plan.rows_, plan.columns_);
  return plan;
}

SheetComparison::Ptr SheetCondensing::Expand(const SheetComparison& condensed, const SheetPtr& a, const SheetPtr& b,
                                             const ComparisonOptions& options) const {
  const auto rowPairs = condensed.RowPairs->ToVector();
  const auto columnPairs = condensed.ColumnPairs->ToVector();
  const auto rows = ExpandAxis(rowPairs, rows_, SideLinesOf(*condensedA_, true, *condensed.ColumnPairs, true),
                               SideLinesOf(*condensedB_, true, *condensed.ColumnPairs, false), options.ConsiderRowGaps);
  if (!rows) return nullptr;
  const auto columns =
      ExpandAxis(columnPairs, columns_, SideLinesOf(*condensedA_, false, *condensed.RowPairs, true),
                 SideLinesOf(*condensedB_, false, *condensed.RowPairs, false), options.ConsiderColumnGaps);
  if (!columns) return nullptr;
  // Moves count the lines alone: where removed lines end up alone, weak-match
  // release (bounded by their number) and candidates without cells would see them.
  const bool moves = options.DetectMoves && (options.ConsiderRowGaps || options.ConsiderColumnGaps);
  const double leastRarity = options.UseRarityWeight ? options.MoveMinAgreeRarity : 0.0;
  const bool countsAlone = options.WeakMatchReleaseFloor > 0 || (options.MoveFloor <= 0 && leastRarity <= 0);
  if (moves && countsAlone && (rows->oneSidedChanged || columns->oneSidedChanged)) return nullptr;

  auto result = std::make_shared<SheetComparison>(condensed);
  result->Sheets = {a, b};
  const auto movedRows = UncondensedMoves(condensed.MovedRows, rows_);
  const auto movedColumns = UncondensedMoves(condensed.MovedColumns, columns_);
  auto [rowsA, rowsB] = OneSided(rows->pairing, movedRows);
  auto [columnsA, columnsB] = OneSided(columns->pairing, movedColumns);
  result->RowScores = SharedRuns<LineMatchQuality>(ExpandScores(rows->pairing, *condensed.RowScores, rows_));
  result->ColumnScores =
      SharedRuns<LineMatchQuality>(ExpandScores(columns->pairing, *condensed.ColumnScores, columns_));
  result->RowPairs = SharedRuns<Correspondence>(std::move(rows->pairing));
  result->ColumnPairs = SharedRuns<Correspondence>(std::move(columns->pairing));
  result->RedundantRows = {SharedRuns<int>(std::move(rowsA)), SharedRuns<int>(std::move(rowsB))};
  result->RedundantColumns = {SharedRuns<int>(std::move(columnsA)), SharedRuns<int>(std::move(columnsB))};
  result->MovedRows = SharedList<LineMatchQuality>(movedRows);
  result->MovedColumns = SharedList<LineMatchQuality>(movedColumns);

  std::vector<CellPair> diffCells;
  diffCells.reserve(condensed.DiffCells.size());
  for (const auto& pair : condensed.DiffCells)
    diffCells.push_back({Uncondensed(pair.A, rows_, columns_), Uncondensed(pair.B, rows_, columns_)});
  result->DiffCells = SharedList<CellPair>(std::move(diffCells));
  std::vector<UnknownCellPair> unknownCells;
  unknownCells.reserve(condensed.UnknownCells.size());
  for (const auto& u : condensed.UnknownCells)
    unknownCells.push_back(
        {Uncondensed(u.A, rows_, columns_), Uncondensed(u.B, rows_, columns_), u.UnknownA, u.UnknownB});
  result->UnknownCells = SharedList<UnknownCellPair>(std::move(unknownCells));

  std::vector<ObjectPair> sameObjects;
  const auto hasObjects = [](const SheetPtr& s) { return s->Objects() && !s->Objects()->empty(); };
  std::vector<ObjectDiff> objectDiffs;
  if (hasObjects(a) || hasObjects(b))
    objectDiffs = ObjectMatcher::Match(a->Objects(), b->Objects(), result->RowPairs->ToVector(),
                                       result->ColumnPairs->ToVector(), sameObjects);
  result->ObjectDiffs = SharedList<ObjectDiff>(std::move(objectDiffs));
  result->SameObjects = SharedList<ObjectPair>(std::move(sameObjects));
  return result;
}

SheetCondensing::MinimumOverride::MinimumOverride(std::int64_t lines) : previous_(minimumRemoved.exchange(lines)) {}

SheetCondensing::MinimumOverride::~MinimumOverride() { minimumRemoved.store(previous_); }

}  // namespace Ruvex::Core::Comparison
