/*
 * Compares two sheets: aligns their rows and columns, looks for moved lines among those left
 * unmatched, then gathers scores, differing cells, cells of unknown value and object differences
 * into one result. Compare first tries to run on condensed sheets and expand the answer; when no
 * condensing applies, Run takes the sheets as they are. The order inside Run matters: alignment
 * gives the pairings and one-sided lists, row moves rewrite the row pairing, and column moves then
 * read across the rows that are still matched. Scores and differences come last, from the final
 * pairings. The line evaluators hold references to grids and matched lines owned by Run, so they
 * must not outlive it.
 */
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/AxisConstraints.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemorySwitch.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/SheetMatcher.h"
#include "Ruvex.Core/Comparison/Moves/WeighedLines.h"
#include "Ruvex.Core/Comparison/Objects/ObjectMatcher.h"
#include "Ruvex.Core/Comparison/Pins/PinFilter.h"
#include "Ruvex.Core/Comparison/Pins/PinValidator.h"
#include "Ruvex.Core/Comparison/Sheets/CellPositions.h"
#include "Ruvex.Core/Comparison/Sheets/CellTally.h"
#include "Ruvex.Core/Comparison/Sheets/DiffExtractor.h"
#include "Ruvex.Core/Comparison/Sheets/SheetCondensing.h"

namespace Ruvex::Core::Comparison {

using Matching::Correspondence;
using Matching::Pairing;

namespace {

// What a line evaluator scores: the lines of two grids, read across the
// matched lines of the other axis, by value or by formula, with the move
// penalty and, when both sides have them, cell weights.
struct EvaluatedLines {
  // The grids and the cross lines are held by reference and passed on that way into the evaluator,
  // so the caller keeps them alive for as long as it scores.
  const SheetGrid& GridA;
  const SheetGrid& GridB;
  const MatchedLines& Cross;
  // Also decides the axis being scored: Column means the lines are rows, Row means they are
  // columns.
  CrossKey Key;
  bool ByFormula;
  double Penalty;
  // Either may be empty. Unless both are set, the evaluator falls back to plain counts.
  CellTally::Weights WeightsA;
  CellTally::Weights WeightsB;
};

// Chooses between two closures once, when the evaluator is built, so no pair pays for the choice.
// Both report the agreeing and differing counts and a similarity from Ratio; only the weighed one
// reports an agreed rarity.
SheetComparator::Evaluator MakeEval(EvaluatedLines lines) {
  const SheetGrid& gridA = lines.GridA;
  const SheetGrid& gridB = lines.GridB;
  const MatchedLines& cross = lines.Cross;
  const CrossKey key = lines.Key;
  const bool byFormula = lines.ByFormula;
  const double penalty = lines.Penalty;
  CellTally::Weights& weightsA = lines.WeightsA;
  CellTally::Weights& weightsB = lines.WeightsB;
  const bool rows = key == CrossKey::Column;
  const auto line = [rows](const SheetGrid& g, int index) { return rows ? g.Row(index) : g.Column(index); };
  if (weightsA && weightsB) {
    // The weights are moved into the closure because `lines` ends with this call. The grids and
    // cross lines are references to the caller's objects, so capturing them by reference stays
    // valid after `lines` is gone.
    return [&gridA, &gridB, &cross, key, byFormula, penalty, weightsA = std::move(weightsA),
            weightsB = std::move(weightsB), line](int a, int b) {
      const auto s = CellTally::CountScored(line(gridA, a), line(gridB, b), key, cross, byFormula, weightsA, weightsB);
      return MoveDetector::Evaluation{
          s.Agree, s.Differ, SheetComparator::Ratio(s.AgreedWeight, s.DifferingWeight, penalty), s.AgreedRarity};
    };
  }
  // Without weights each agreeing or differing cell counts as one: 3 agreeing and 1 differing at a
  // penalty of 2 give 3 / (3 + 2) = 0.6. The rarity is fixed at 0, so a positive least rarity
  // would turn down every pair scored here.
  return [&gridA, &gridB, &cross, key, byFormula, penalty, line](int a, int b) {
    const auto c = CellTally::Count(line(gridA, a), line(gridB, b), key, cross, byFormula);
    return MoveDetector::Evaluation{c.Agree, c.Differ, SheetComparator::Ratio(c.Agree, c.Differ, penalty), 0.0};
  };
}

// Takes the length of the list as the number of lines; duplicates would be counted again.
int DistinctLines(const std::vector<int>& indexes) { return static_cast<int>(indexes.size()); }

// Cells of one side weighed ahead for move scoring at most; the lines past
// them are weighed as they are read, so this stays small beside the alignment.
constexpr std::size_t WeighedCellCap = 1u << 18;

// Sheet pairs of fewer cells build their grids and weigh their matched pairs
// on one thread: waking the others would cost more than it saves.
constexpr std::size_t ParallelSheetCells = 1u << 15;

// The one-sided lines of one axis on both sides and how their pairs are weighed.
struct OneSidedLines {
  const SheetGrid& GridA;
  const SheetGrid& GridB;
  // The one-sided lines as alignment left them, before weak matches are released. A released line
  // is therefore not in these lists, though it can be scored later.
  const std::vector<int>& LinesA;
  const std::vector<int>& LinesB;
  bool Rows;                  // rows, else columns
  const MatchedLines& Cross;  // the matched lines of the other axis
  bool ByFormula;
  double Penalty;
  const CellTally::Weights& WeightsA;
  const CellTally::Weights& WeightsB;
};

// With weights, the one-sided lines of both sides (the move candidates but for
// released weak matches) are lined up and weighed once for all their pairs.
SheetComparator::Evaluator OnWeighedLines(SheetComparator::Evaluator scored, const OneSidedLines& lines) {
  // Hands the evaluator back unchanged when there is nothing to weigh ahead: without both weights
  // there are no cell weights to store, and with one side empty there is no pair of one-sided
  // lines.
  if (!lines.WeightsA || !lines.WeightsB || lines.LinesA.empty() || lines.LinesB.empty()) return scored;
  // Held by shared pointers, so the tables live on in the returned evaluator after this function
  // ends. The flag before the weights tells the sides apart: true for A, false for B.
  auto a = std::make_shared<const WeighedLines>(lines.GridA, lines.LinesA, lines.Rows, lines.Cross, true,
                                                lines.WeightsA, WeighedCellCap);
  auto b = std::make_shared<const WeighedLines>(lines.GridB, lines.LinesB, lines.Rows, lines.Cross, false,
                                                lines.WeightsB, WeighedCellCap);
  return WeighedLines::Scoring(std::move(scored), std::move(a), std::move(b), lines.ByFormula, lines.Penalty);
}

// The agreement of every matched pair (1 for a pair without cells), by
// pairing index; one-sided entries get none. Each pair is weighed on its own,
// so the answer is the same at any thread count; a large sheet is weighed in
// parallel (a tall one has a matched pair per row, a wide one a few long
// columns, hence a grain of one pair).
std::vector<double> MatchAgreements(const Pairing& pairing, const SheetComparator::Evaluator& evaluate,
                                    std::size_t cells) {
  // One-sided entries keep this 1.0. It has no effect, since the release loop checks that both
  // indexes are present before it acts on an agreement.
  std::vector<double> agreements(pairing.size(), 1.0);
  const auto weigh = [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const auto& c = pairing[k];
      if (c.A < 0 || c.B < 0) continue;
      const auto e = evaluate(c.A, c.B);
      // Counts only, no penalty and no weights: 3 agreeing and 1 differing cells give 0.75. The
      // test for zero cells avoids 0 / 0 and makes two empty lines a full match, which keeps them
      // from being released as weak.
      agreements[k] = e.Agree + e.Diff == 0 ? 1.0 : static_cast<double>(e.Agree) / (e.Agree + e.Diff);
    }
  };
  // Goes parallel only with at least two pairs, at least 32768 cells on both sheets together and
  // more than one processor.
  if (pairing.size() < 2 || cells < ParallelSheetCells || Common::ProcessorCount::Get() <= 1) {
    weigh(0, pairing.size());
  } else {
    // The tasks need no lock, as each writes only the slots of its own range. The evaluator is
    // called from several threads at once, so whatever it reads must not change meanwhile.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pairing.size()),
                      Common::RunContext::Wrap(
                          [&](const tbb::blocked_range<std::size_t>& range) { weigh(range.begin(), range.end()); }));
  }
  return agreements;
}

// MatchAgreements from the counts of all pairs taken at once.
std::vector<double> AgreementsOf(const Pairing& pairing, const std::vector<CellTally::Counts>& counts) {
  // Must give the same numbers as MatchAgreements, with 1.0 for one-sided entries and for pairs
  // without cells, because the release of weak matches uses either one.
  std::vector<double> agreements(pairing.size(), 1.0);
  for (std::size_t k = 0; k < pairing.size(); ++k) {
    const auto& c = pairing[k];
    if (c.A < 0 || c.B < 0) continue;
    // Counts are read by pairing index, so `counts` needs an entry for each pair, one-sided ones
    // included, or at least up to the last matched pair.
    const CellTally::Counts e = counts[k];
    agreements[k] = e.Agree + e.Differ == 0 ? 1.0 : static_cast<double>(e.Agree) / (e.Agree + e.Differ);
  }
  return agreements;
}

// The grids of both sheets, side by side when they are large; a failure of
// A's comes first.
std::pair<std::optional<SheetGrid>, std::optional<SheetGrid>> BuildGrids(const SheetPtr& a, const SheetPtr& b) {
  // Both start empty and are filled in place, which lets two tasks build them independently. On a
  // normal return both hold a grid.
  std::pair<std::optional<SheetGrid>, std::optional<SheetGrid>> grids;
  if (a->Cells().size() + b->Cells().size() < ParallelSheetCells || Common::ProcessorCount::Get() <= 1) {
    grids.first.emplace(a);
    grids.second.emplace(b);
    return grids;
  }
  // Each task catches its own failure and stores it in its own variable. Were an exception to
  // leave a task, the one that reached the caller could depend on timing.
  std::exception_ptr failureA, failureB;
  tbb::parallel_invoke(Common::RunContext::Wrap([&] {
                         try {
                           grids.first.emplace(a);
                         } catch (...) {
                           failureA = std::current_exception();
                         }
                       }),
                       Common::RunContext::Wrap([&] {
                         try {
                           grids.second.emplace(b);
                         } catch (...) {
                           failureB = std::current_exception();
                         }
                       }));
  // Checked in a fixed order after both tasks have ended, so when both grids fail the caller gets
  // A's failure, as in the sequential branch.
  if (failureA) std::rethrow_exception(failureA);
  if (failureB) std::rethrow_exception(failureB);
  return grids;
}

}  // namespace

using Evaluator = SheetComparator::Evaluator;

// Similarity from 0 up to 1 for non-negative input: agree 4, differ 2, penalty 0.5 give 4 / (4 +
// 1) = 0.8. With nothing to compare the denominator is 0 and the answer is 0, unlike the agreement
// of matched pairs, where an empty pair counts as 1.
double SheetComparator::Ratio(double agree, double differ, double penalty) {
  const double denominator = agree + penalty * differ;
  return denominator <= 0 ? 0.0 : agree / denominator;
}

// Splits the one-sided entries into A's lines and B's lines, in pairing order. Matched pairs go to
// neither list: {2, 3}, {4, -1}, {-1, 5} gives {4} and {5}.
std::pair<std::vector<int>, std::vector<int>> SheetComparator::Redundant(const Pairing& pairing) {
  std::pair<std::vector<int>, std::vector<int>> out;
  for (const auto& c : pairing) {
    if (c.A >= 0 && c.B < 0) out.first.push_back(c.A);
    if (c.A < 0 && c.B >= 0) out.second.push_back(c.B);
  }
  return out;
}

// Drops the qualities of moved lines and keeps their indexes, so that the diff extractor can take
// moves in the same form as matched pairs.
Pairing SheetComparator::AsMatched(const std::vector<LineMatchQuality>& moved) {
  Pairing p;
  p.reserve(moved.size());
  for (const auto& m : moved) p.push_back({m.IndexA, m.IndexB});
  return p;
}

// A result that holds only the two sheets; everything else stays as SheetComparison starts it.
SheetComparison::Ptr SheetComparator::Empty(const Common::Pair<SheetPtr>& sheets) {
  auto c = std::make_shared<SheetComparison>();
  c->Sheets = sheets;
  return c;
}

// Sizes the progress of each axis by its number of line pairs, and the pass count by how alignment
// will go: one pass when at most one axis may have gaps, two when both may, three when both orders
// are tried as well.
std::unique_ptr<MatchProgress> SheetComparator::CreateMatchProgress(Common::IProgress* sink, const SheetGrid& gridA,
                                                                    const SheetGrid& gridB,
                                                                    const ComparisonOptions& options) {
  // Converted to double before multiplying: two sides of 1,000,000 rows make 10^12 pairs, more
  // than a 32-bit int holds.
  const double rowWeight = static_cast<double>(DistinctLines(gridA.RowIndexes())) * DistinctLines(gridB.RowIndexes());
  const double columnWeight =
      static_cast<double>(DistinctLines(gridA.ColumnIndexes())) * DistinctLines(gridB.ColumnIndexes());
  const bool both = options.ConsiderRowGaps && options.ConsiderColumnGaps;
  const int passes = both ? (options.TryBothOrders ? 3 : 2) : 1;
  return std::make_unique<MatchProgress>(sink, rowWeight, columnWeight, passes, passes);
}

// Scores pairs of rows, reading cells only in the matched columns. Empty weights are allowed and
// give the plain counting evaluator.
Evaluator SheetComparator::BuildRowEval(const SheetGrid& gridA, const SheetGrid& gridB, const MatchedLines& columns,
                                        bool byFormula, const ComparisonOptions& options, CellTally::Weights weightsA,
                                        CellTally::Weights weightsB) {
  return MakeEval({.GridA = gridA,
                   .GridB = gridB,
                   .Cross = columns,
                   .Key = CrossKey::Column,
                   .ByFormula = byFormula,
                   .Penalty = options.MoveDiffPenalty,
                   .WeightsA = std::move(weightsA),
                   .WeightsB = std::move(weightsB)});
}

// The same for pairs of columns, read across the matched rows; the cross key is the only
// difference from the row version.
Evaluator SheetComparator::BuildColumnEval(const SheetGrid& gridA, const SheetGrid& gridB, const MatchedLines& rows,
                                           bool byFormula, const ComparisonOptions& options,
                                           CellTally::Weights weightsA, CellTally::Weights weightsB) {
  return MakeEval({.GridA = gridA,
                   .GridB = gridB,
                   .Cross = rows,
                   .Key = CrossKey::Row,
                   .ByFormula = byFormula,
                   .Penalty = options.MoveDiffPenalty,
                   .WeightsA = std::move(weightsA),
                   .WeightsB = std::move(weightsB)});
}

// Wraps an evaluator so that a forbidden pair gets an empty evaluation without the inner one being
// called. It has to be the outermost layer, or a table of weighed lines beneath could still score
// the pair. Without anti-pins the evaluator comes back as it was, sparing a call per pair.
Evaluator SheetComparator::ExcludeAntiPinned(Evaluator inner, const AntiPinList& antiPins) {
  if (antiPins.empty()) return inner;
  auto forbidden = AxisConstraints::BuildForbidden(antiPins);
  return [inner = std::move(inner), forbidden = std::move(forbidden)](int a, int b) {
    if (forbidden(a, b)) return MoveDetector::Evaluation{};
    return inner(a, b);
  };
}

// Finds the moves of one axis in four steps: releases weak matches, lists the candidate lines of
// each side, has the detector choose pairs, then rebuilds the pairing and the one-sided lists
// around the result. The input pairing is left untouched; the caller takes over the returned one.
SheetComparator::AxisMoves SheetComparator::DetectAxisMoves(const MoveSearch& search) {
  const Pairing& pairing = search.Pairing;
  const std::vector<int>& onlyA = search.OnlyA;
  const std::vector<int>& onlyB = search.OnlyB;
  const Evaluator& evaluate = search.Evaluate;
  const ComparisonOptions& options = search.Options;
  const double leastAgreedRarity = search.LeastAgreedRarity;
  MatchProgress* const progress = search.Progress;
  const PinMap& pins = search.Pins;
  // Weak matches below the floor are offered to move detection, weakest first,
  // as many as keep the candidate table within the budget. A pinned pair is
  // the user's word, however little its lines agree: it is never offered.
  MoveDetector::PairSet released;
  if (options.WeakMatchReleaseFloor > 0) {
    std::vector<std::tuple<double, int, int>> candidates;
    // Takes the cheapest source at hand: counts of all pairs at once if offered, else the
    // unweighted evaluator, else the scoring one. They may replace each other because only the
    // agreeing and differing counts are used.
    const std::vector<double> agreements =
        search.AllCounts ? AgreementsOf(pairing, search.AllCounts(pairing))
                         : MatchAgreements(pairing, search.Counts ? search.Counts : evaluate, search.Cells);
    // A pair is pinned only if its A line is pinned to exactly this B line.
    const auto pinned = [&pins](const Correspondence& c) {
      const auto it = pins->find(c.A);
      return it != pins->end() && it->second == c.B;
    };
    for (std::size_t k = 0; k < pairing.size(); ++k) {
      const auto& c = pairing[k];
      if (c.A >= 0 && c.B >= 0 && agreements[k] < options.WeakMatchReleaseFloor && !pinned(c))
        candidates.emplace_back(agreements[k], c.A, c.B);
    }
    // Sorts by agreement, then by the A and B indexes, so ties are broken the same way on each run
    // and the budget cuts at the same pair.
    std::sort(candidates.begin(), candidates.end());
    std::size_t k = candidates.size();
    // A budget of zero or less sets no limit: all weak matches are released.
    if (options.MoveReleaseBudgetPairs > 0) {
      // Each release adds one line to both sides, so the table grows in both directions. With 3
      // and 5 one-sided lines and a budget of 40, one release gives 4 * 6 = 24 and two give 5 * 7
      // = 35, but three would give 6 * 8 = 48, so two are released. Floating point keeps the
      // product from overflowing.
      const long double budget = static_cast<long double>(options.MoveReleaseBudgetPairs);
      const long double nA = onlyA.size(), nB = onlyB.size();
      k = 0;
      while (k < candidates.size() && (nA + k + 1) * (nB + k + 1) <= budget) ++k;
    }
    for (std::size_t i = 0; i < k; ++i) released.emplace(std::get<1>(candidates[i]), std::get<2>(candidates[i]));
  }

  // A line without cells agrees with nothing, so it cannot reach a positive floor or rarity and
  // would only enlarge the table. When neither is positive, empty lines stay candidates.
  const bool needCells = options.MoveFloor > 0 || leastAgreedRarity > 0;
  std::vector<int> listA, listB;
  for (const int a : onlyA)
    if (!needCells || search.HasCellsA(a)) listA.push_back(a);
  for (const int b : onlyB)
    if (!needCells || search.HasCellsB(b)) listB.push_back(b);
  // Released lines come from matched pairs, so they are not yet among the one-sided lines and add
  // no duplicates when the pairing names each line once.
  for (const auto& [a, b] : released) {
    listA.push_back(a);
    listB.push_back(b);
  }
  // The released lines were appended at the end, and SharedCellKeys needs ascending lists: it
  // takes the last entry as the largest when it sizes its slot tables.
  std::sort(listA.begin(), listA.end());
  std::sort(listB.begin(), listB.end());

  const double work = static_cast<double>(listA.size()) * static_cast<double>(listB.size());
  // A pair sharing no key, comment or link at a matched position agrees with
  // weight zero: its similarity is zero, so it is an edge only as an incumbent.
  std::optional<SharedCellKeys> shared;
  // Used only with a positive floor. At a floor of zero, a pair of zero similarity is not ruled
  // out by the floor, so it may not be skipped unscored.
  Evaluator sieved;
  if (search.Sieve && options.MoveFloor > 0) {
    shared.emplace(search.Sieve(listA, listB));
    // Pairs the sieve rules out get an empty evaluation. Released pairs pass even then, since the
    // detector receives them as incumbents and needs their real evaluation. The closure refers to
    // locals of this function and is used only inside it.
    sieved = [&evaluate, &shared, &released](int a, int b) {
      if (!shared->MayAgree(a, b) && !released.contains({a, b})) return MoveDetector::Evaluation{};
      return evaluate(a, b);
    };
  }
  const Evaluator& scoring = sieved ? sieved : evaluate;
  std::vector<LineMatchQuality> moves;
  // A phase is opened only when there are pairs to score, and is closed with the same amount of
  // work. Otherwise detection runs without progress.
  if (progress && work > 0) {
    auto phase = progress->BeginPhase(work);
    moves = MoveDetector::Detect({.CandidatesA = listA,
                                  .CandidatesB = listB,
                                  .Evaluate = scoring,
                                  .Floor = options.MoveFloor,
                                  .OpenCost = options.MoveOpenCost,
                                  .LeastAgreedRarity = leastAgreedRarity,
                                  .Incumbents = released.empty() ? nullptr : &released,
                                  .Progress = &phase});
    progress->EndPhase(work);
  } else {
    moves = MoveDetector::Detect({.CandidatesA = listA,
                                  .CandidatesB = listB,
                                  .Evaluate = scoring,
                                  .Floor = options.MoveFloor,
                                  .OpenCost = options.MoveOpenCost,
                                  .LeastAgreedRarity = leastAgreedRarity,
                                  .Incumbents = released.empty() ? nullptr : &released,
                                  .Progress = nullptr});
  }

  // From here each line is asked whether it moved, once per pairing entry; the sets avoid a search
  // through all moves each time.
  std::set<int> movedA, movedB;
  for (const auto& m : moves) {
    movedA.insert(m.IndexA);
    movedB.insert(m.IndexB);
  }
  AxisMoves out;
  // Enough for the worst case, as each released pair that is split adds one entry.
  out.Pairing.reserve(pairing.size() + released.size());
  for (const auto& c : pairing) {
    // A one-sided entry stays in the pairing even if its line moved; only the one-sided list drops
    // it. The pairing thus still names the line at its old place, while Moved tells where it went.
    if (c.A < 0) {
      out.Pairing.push_back(c);
      if (!movedB.contains(c.B)) out.OnlyB.push_back(c.B);
    } else if (c.B < 0) {
      out.Pairing.push_back(c);
      // Leaves a moved line out of the one-sided list, so a line is reported either as moved or as
      // one-sided.
      if (!movedA.contains(c.A)) out.OnlyA.push_back(c.A);
    } else if (!released.contains({c.A, c.B}) || (!movedA.contains(c.A) && !movedB.contains(c.B))) {
      // Kept as matched if it was never released, or if it was released and neither of its lines
      // found another partner. Being released alone does not break up a weak match.
      out.Pairing.push_back(c);
    } else {
      out.Pairing.push_back({c.A, -1});
      if (!movedA.contains(c.A)) out.OnlyA.push_back(c.A);
      out.Pairing.push_back({-1, c.B});
      if (!movedB.contains(c.B)) out.OnlyB.push_back(c.B);
    }
  }
  out.Moved = std::move(moves);
  return out;
}

// The cost model is made for this one call and passed twice: as the model alignment uses, and as
// the concrete type whose weight tables move scoring can read again.
SheetComparison::Ptr SheetComparator::Compare(const SheetPtr& a, const SheetPtr& b, const ComparisonOptions& options,
                                              Common::IProgress* progress) {
  if (auto condensed = CompareCondensed(a, b, options, progress)) return condensed;
  ProductLineCostModel costModel(options, true);
  return Run(a, b, options, costModel, progress, &costModel);
}

// Returns null when condensing does not apply, and the caller then runs on the full sheets.
// Missing or identical sheets also give null, which leaves their errors and the empty result to
// Run.
SheetComparison::Ptr SheetComparator::CompareCondensed(const SheetPtr& a, const SheetPtr& b,
                                                       const ComparisonOptions& options, Common::IProgress* progress) {
  if (!a || !b || a == b) return nullptr;
  // The plan and the expansion share these options. Run gets the caller's options and drops the
  // same pins itself.
  const ComparisonOptions kept = PinFilter::DropOnFixedAxes(options);
  const auto condensing = SheetCondensing::Plan(a, b, kept);
  if (!condensing) return nullptr;
  ProductLineCostModel costModel(options, true);
  // Set from the sheets as given, taking the larger side of each axis, because the model will
  // otherwise see only the condensed sheets.
  costModel.SetCrossExtents(std::max(a->RowCount(), b->RowCount()), std::max(a->ColumnCount(), b->ColumnCount()));
  const auto condensed =
      Run(condensing->CondensedA(), condensing->CondensedB(), options, costModel, progress, &costModel);
  // Turns the result for the condensed sheets into one for the two sheets the caller passed.
  return condensing->Expand(*condensed, a, b, kept);
}

// With a caller's model there are no known weight tables to reuse, hence the null: move scoring
// then computes its own weights. Condensing is not tried on this path.
SheetComparison::Ptr SheetComparator::Compare(const SheetPtr& a, const SheetPtr& b, const ComparisonOptions& options,
                                              ILineCostModel& costModel, Common::IProgress* progress) {
  return Run(a, b, options, costModel, progress, nullptr);
}

// `ownModel` is either null or the same object as `costModel`. Grids, options, matched lines and
// weights all live in this call, and the evaluators and callbacks below refer to them.
SheetComparison::Ptr SheetComparator::Run(const SheetPtr& a, const SheetPtr& b, const ComparisonOptions& callerOptions,
                                          ILineCostModel& costModel, Common::IProgress* progress,
                                          ProductLineCostModel* ownModel) {
  if (!a) throw Common::ArgumentNullException("a");
  if (!b) throw Common::ArgumentNullException("b");
  // Compares the instances, not their content: one empty sheet against itself gives an empty
  // result, one with cells is refused. Two separate sheets with equal content go through the full
  // comparison.
  if (a == b) {
    if (a->Cells().empty()) return Empty({a, b});
    throw Common::ArgumentException("b", "同一の非空シートインスタンス同士は比較できません。");
  }
  // A cancelled run stops between the steps of the comparison.
  Common::RunCancellation::ThrowIfRequested();
  const auto [builtA, builtB] = BuildGrids(a, b);
  Common::RunCancellation::ThrowIfRequested();
  const SheetGrid &gridA = *builtA, &gridB = *builtB;
  // All steps below read this copy, so pins dropped here take no part in validation, alignment or
  // move detection.
  const ComparisonOptions options = PinFilter::DropOnFixedAxes(callerOptions);
  PinValidator::Validate(options, *a, *b);
  const bool byFormula = options.CompareByFormula;

  // Stays null when the caller wants no progress; alignment and move detection both take the null.
  const std::unique_ptr<MatchProgress> match =
      progress ? CreateMatchProgress(progress, gridA, gridB, options) : nullptr;
  LowMemorySwitch lowMemory(a->Name(), b->Name());
  auto [rows, columns] = SheetMatcher::Match(gridA, gridB, options, costModel, match.get(), &lowMemory);
  Common::RunCancellation::ThrowIfRequested();

  // The first lists of one-sided lines, used as move candidates. Each move pass replaces those of
  // its axis, and without a pass they go into the result as they are.
  auto [rowsA, rowsB] = Redundant(rows);
  auto [columnsA, columnsB] = Redundant(columns);
  std::vector<LineMatchQuality> movedRows, movedColumns;

  // Skipped when neither axis may have gaps. Each axis is then searched only if its own gaps are
  // considered.
  if (options.DetectMoves && (options.ConsiderRowGaps || options.ConsiderColumnGaps)) {
    // Declared outside the branches so that they live as long as the weight functions made from
    // them and the evaluators that use those.
    std::vector<CellWeight> weightsA, weightsB;
    CellTally::Weights wA, wB;
    double leastRarity = 0;
    if (options.UseRarityWeight) {
      if (ownModel) {
        // With rarity on, the alignment weighed the very same cells the same way:
        // weigh the few cells that move scoring reads from its tables, on the fly.
        // Touching both grids first leaves the model read-only for the evaluator's threads.
        if (!a->Cells().empty()) ownModel->CellWeightOf(gridA, true, 0);
        if (!b->Cells().empty()) ownModel->CellWeightOf(gridB, false, 0);
        // Finds the cell's index in its grid and asks the model for that weight, so no second list
        // of weights for the whole sheet is stored.
        wA = [ownModel, &gridA](const Model::Cell& c) { return ownModel->CellWeightOf(gridA, true, gridA.IndexOf(c)); };
        wB = [ownModel, &gridB](const Model::Cell& c) {
          return ownModel->CellWeightOf(gridB, false, gridB.IndexOf(c));
        };
      } else {
        weightsA = ProductLineCostModel::ComputeCellWeights(gridA, true, byFormula, options.RowWeightFactorsA,
                                                            options.ColumnWeightFactorsA, options.RarityLengthCap);
        weightsB = ProductLineCostModel::ComputeCellWeights(gridB, true, byFormula, options.RowWeightFactorsB,
                                                            options.ColumnWeightFactorsB, options.RarityLengthCap);
        wA = CellTally::FromList(gridA, weightsA);
        wB = CellTally::FromList(gridB, weightsB);
      }
      // Set only when rarity weights exist. The plain counting evaluator reports a rarity of 0, so
      // with a minimum in force it could never yield a move.
      leastRarity = options.MoveMinAgreeRarity;
    }
    // Used only to choose between one thread and many when matched pairs are weighed.
    const std::size_t cells = a->Cells().size() + b->Cells().size();
    // Weighed scoring reads every cell's weight, while the agreement of a
    // matched pair needs only its counts: the same counts, without weights.
    const bool weighed = wA && wB;
    // The sieve also leaves out pairs whose shared cells weigh too little.
    const SharedCellKeys::Bound weightBound{wA, wB, options.MoveFloor, options.MoveDiffPenalty, leastRarity};
    if (options.ConsiderRowGaps) {
      // Must stay in scope until the row moves are found: the evaluator, the weighed lines and the
      // sieve all refer to it. Rows are compared at the matched columns as alignment left them,
      // since column moves are searched later.
      const MatchedLines matchedColumns = MatchedLines::Of(columns);
      // Built from the inside out: the pair evaluator, then the lines weighed ahead, then the
      // anti-pins around both. The weights are copied into the first layer, which leaves wA and wB
      // usable for the others and for the column pass.
      const Evaluator eval =
          ExcludeAntiPinned(OnWeighedLines(BuildRowEval(gridA, gridB, matchedColumns, byFormula, options, wA, wB),
                                           {.GridA = gridA,
                                            .GridB = gridB,
                                            .LinesA = rowsA,
                                            .LinesB = rowsB,
                                            .Rows = true,
                                            .Cross = matchedColumns,
                                            .ByFormula = byFormula,
                                            .Penalty = options.MoveDiffPenalty,
                                            .WeightsA = wA,
                                            .WeightsB = wB}),
                            options.RowAntiPins);
      auto moves = DetectAxisMoves(
          {.Pairing = rows,
           .OnlyA = rowsA,
           .OnlyB = rowsB,
           .Evaluate = eval,
           .Options = options,
           .LeastAgreedRarity = leastRarity,
           .Progress = match.get(),
           .HasCellsA = [&](int r) { return !gridA.Row(r).empty(); },
           .HasCellsB = [&](int r) { return !gridB.Row(r).empty(); },
           .Cells = cells,
           .Sieve =
               [&](const std::vector<int>& linesA, const std::vector<int>& linesB) {
                 // Built from the final candidate lists, released lines included, which only
                 // DetectAxisMoves knows; that is why it is passed as a function. Without weights
                 // the bound is null and the sieve tests only whether anything is shared.
                 return SharedCellKeys({gridA, gridB, linesA, linesB, true, matchedColumns, byFormula},
                                       weighed ? &weightBound : nullptr);
               },
           .Counts = weighed ? ExcludeAntiPinned(BuildRowEval(gridA, gridB, matchedColumns, byFormula, options, {}, {}),
                                                 options.RowAntiPins)
                             : Evaluator{},
           .Pins = options.RowPins});
      // Replaced only after detection has returned, as the search and the evaluator refer to the
      // old lists until then.
      rows = std::move(moves.Pairing);
      movedRows = std::move(moves.Moved);
      rowsA = std::move(moves.OnlyA);
      rowsB = std::move(moves.OnlyB);
    }
    if (options.ConsiderColumnGaps) {
      Common::RunCancellation::ThrowIfRequested();
      // Taken from the row pairing after row moves, so weak row matches that were split no longer
      // line up cells for the columns. Moved rows do not count as matched here either.
      const MatchedLines matchedRows = MatchedLines::Of(rows);
      // The same layers as for rows, with the column candidates and the column anti-pins.
      const Evaluator eval =
          ExcludeAntiPinned(OnWeighedLines(BuildColumnEval(gridA, gridB, matchedRows, byFormula, options, wA, wB),
                                           {.GridA = gridA,
                                            .GridB = gridB,
                                            .LinesA = columnsA,
                                            .LinesB = columnsB,
                                            .Rows = false,
                                            .Cross = matchedRows,
                                            .ByFormula = byFormula,
                                            .Penalty = options.MoveDiffPenalty,
                                            .WeightsA = wA,
                                            .WeightsB = wB}),
                            options.ColumnAntiPins);
      auto moves = DetectAxisMoves(
          {.Pairing = columns,
           .OnlyA = columnsA,
           .OnlyB = columnsB,
           .Evaluate = eval,
           .Options = options,
           .LeastAgreedRarity = leastRarity,
           .Progress = match.get(),
           .HasCellsA = [&](int c) { return !gridA.Column(c).empty(); },
           .HasCellsB = [&](int c) { return !gridB.Column(c).empty(); },
           .Cells = cells,
           .Sieve =
               [&](const std::vector<int>& linesA, const std::vector<int>& linesB) {
                 // The `false` marks the lines as columns, so their cells are lined up by row.
                 return SharedCellKeys({gridA, gridB, linesA, linesB, false, matchedRows, byFormula},
                                       weighed ? &weightBound : nullptr);
               },
           .Counts = weighed ? ExcludeAntiPinned(BuildColumnEval(gridA, gridB, matchedRows, byFormula, options, {}, {}),
                                                 options.ColumnAntiPins)
                             : Evaluator{},
           .Pins = options.ColumnPins,
           // A tall sheet's columns are counted along its rows (an anti-pinned
           // pair counts nothing, which only the evaluator knows).
           .AllCounts = options.ColumnAntiPins.empty() && CellTally::ColumnsByRowsPay(columns.size(), matchedRows)
                            ? PairCounts([&](const Pairing& pairs) {
                                // Counts all column pairs in one pass over the rows. When this is
                                // set, DetectAxisMoves uses it in place of the evaluator given as
                                // Counts.
                                return CellTally::ColumnPairsByRows(gridA, gridB, pairs, matchedRows, byFormula);
                              })
                            : PairCounts{}});
      // As with the rows, the old column lists are given up only once the detector is done with
      // them.
      columns = std::move(moves.Pairing);
      movedColumns = std::move(moves.Moved);
      columnsA = std::move(moves.OnlyA);
      columnsB = std::move(moves.OnlyB);
    }
  }

  Common::RunCancellation::ThrowIfRequested();
  // Comparing formulas, a formula's text is known even without a stored value.
  const CellPositions unknownA = byFormula ? CellPositions() : CellPositions(a->UncachedFormulaCells());
  const CellPositions unknownB = byFormula ? CellPositions() : CellPositions(b->UncachedFormulaCells());

  // One list for all differing cells: scoring fills in those of matched rows and columns, and the
  // extraction below is given the same list for moved lines.
  std::vector<CellPair> diffCells;
  // Must come after both move passes, because it reads the final pairings; scoring earlier would
  // include weak matches that were split since.
  auto scores = ScoreCalculator::ComputeWithDiffs({.GridA = gridA,
                                                   .GridB = gridB,
                                                   .RowPairs = rows,
                                                   .ColumnPairs = columns,
                                                   .ByFormula = byFormula,
                                                   .UnknownA = unknownA,
                                                   .UnknownB = unknownB,
                                                   .Diffs = diffCells});
  // These hold the moved pairs, unlike the MatchedLines of the same names in the move passes
  // above, which held the aligned ones.
  const Pairing matchedRows = AsMatched(movedRows), matchedColumns = AsMatched(movedColumns);
  // Cells of moved lines are compared against their partners too.
  const auto extract = [&](const Pairing& rowPairs, const Pairing& columnPairs) {
    DiffExtractor::Extract({.GridA = gridA,
                            .GridB = gridB,
                            .RowPairs = rowPairs,
                            .ColumnPairs = columnPairs,
                            .ByFormula = byFormula,
                            .UnknownA = unknownA,
                            .UnknownB = unknownB,
                            .Diffs = diffCells});
  };
  // Together with scoring, these calls cover the four crossings once each: matched by matched
  // there, then moved rows by matched columns, matched rows by moved columns, and moved by moved.
  // A cell where a moved row meets a moved column is reached only by the last.
  if (!movedRows.empty()) extract(matchedRows, columns);
  if (!movedColumns.empty()) extract(rows, matchedColumns);
  if (!movedRows.empty() && !movedColumns.empty()) extract(matchedRows, matchedColumns);

  // Gets the moved lines as well as the pairings, so it has to run before the move lists are
  // handed to the result.
  auto unknownCells = UnknownCellExtractor::Extract({.GridA = gridA,
                                                     .GridB = gridB,
                                                     .RowPairs = rows,
                                                     .ColumnPairs = columns,
                                                     .MovedRows = movedRows,
                                                     .MovedColumns = movedColumns,
                                                     .UnknownA = unknownA,
                                                     .UnknownB = unknownB});
  std::vector<ObjectPair> sameObjects;
  // Uses the final row and column pairings but is not given the moves. Differences are returned,
  // and equal objects go into `sameObjects`.
  auto objectDiffs = ObjectMatcher::Match(a->Objects(), b->Objects(), rows, columns, sameObjects);

  auto result = std::make_shared<SheetComparison>();
  result->Sheets = {a, b};
  result->RowPairs = SharedRuns<Correspondence>(rows);
  result->ColumnPairs = SharedRuns<Correspondence>(columns);
  result->RedundantRows = {SharedRuns<int>(rowsA), SharedRuns<int>(rowsB)};
  result->RedundantColumns = {SharedRuns<int>(columnsA), SharedRuns<int>(columnsB)};
  result->DiffCells = SharedList<CellPair>(std::move(diffCells));
  result->ByFormula = byFormula;
  result->RowScores = SharedRuns<LineMatchQuality>(scores.Rows);
  result->ColumnScores = SharedRuns<LineMatchQuality>(scores.Columns);
  // The move lists are given away here, after their last readers above; nothing below may use them
  // again.
  result->MovedRows = SharedList<LineMatchQuality>(std::move(movedRows));
  result->MovedColumns = SharedList<LineMatchQuality>(std::move(movedColumns));
  result->ObjectDiffs = SharedList<ObjectDiff>(std::move(objectDiffs));
  result->SameObjects = SharedList<ObjectPair>(std::move(sameObjects));
  result->UnknownCells = SharedList<UnknownCellPair>(std::move(unknownCells));
  return result;
}

}  // namespace Ruvex::Core::Comparison
