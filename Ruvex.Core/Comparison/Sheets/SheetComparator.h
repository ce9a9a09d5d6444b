#pragma once
// The engine's entry for one pair of sheets: aligns rows and columns, finds
// moved lines, then reads the aligned grid for changed cells, cells of unknown
// value, row and column scores and drawing-object differences. Charts are
// added by the callers afterwards.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/Pair.h"
#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Alignment/CellWeight.h"
#include "Ruvex.Core/Comparison/Alignment/ILineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/MatchProgress.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Moves/MoveDetector.h"
#include "Ruvex.Core/Comparison/Pins/AntiPin.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"
#include "Ruvex.Core/Comparison/Sheets/CellTally.h"
#include "Ruvex.Core/Comparison/Sheets/MatchedLines.h"
#include "Ruvex.Core/Comparison/Sheets/SharedCellKeys.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"

namespace Ruvex::Core::Comparison {

class SheetComparator {
 public:
  using Evaluator = MoveDetector::Evaluator;
  using HasCells = std::function<bool(int line)>;
  using PairCounts = std::function<std::vector<CellTally::Counts>(const Matching::Pairing&)>;
  // For the candidate lines of both sides (ascending), which of their pairs
  // may agree at all; empty: every pair is scored.
  using AgreementSieve = std::function<SharedCellKeys(const std::vector<int>& linesA, const std::vector<int>& linesB)>;
  struct AxisMoves {
    Matching::Pairing Pairing;
    std::vector<LineMatchQuality> Moved;
    std::vector<int> OnlyA;
    std::vector<int> OnlyB;
  };

  // Throws ArgumentNullException for a null sheet, ArgumentException for the
  // same non-empty sheet on both sides, UserSideException for invalid pins.
  static SheetComparison::Ptr Compare(const SheetPtr& a, const SheetPtr& b, const ComparisonOptions& options,
                                      Common::IProgress* progress = nullptr);
  static SheetComparison::Ptr Compare(const SheetPtr& a, const SheetPtr& b, const ComparisonOptions& options,
                                      ILineCostModel& costModel, Common::IProgress* progress);
  // The comparison of two sheets whose cells lie far apart, made in condensed
  // lines (SheetCondensing); null where the sheets are not condensed or the
  // result could not be put back, which Compare then makes on the whole sheets.
  static SheetComparison::Ptr CompareCondensed(const SheetPtr& a, const SheetPtr& b, const ComparisonOptions& options,
                                               Common::IProgress* progress = nullptr);

  static std::unique_ptr<MatchProgress> CreateMatchProgress(Common::IProgress* sink, const SheetGrid& gridA,
                                                            const SheetGrid& gridB, const ComparisonOptions& options);

  // The evaluators refer to the grids and the matched lines, which must outlive
  // them; they may be called from several threads at once. Without weights
  // (empty functions) they score by cell counts.
  static Evaluator BuildRowEval(const SheetGrid& gridA, const SheetGrid& gridB, const MatchedLines& columns,
                                bool byFormula, const ComparisonOptions& options, CellTally::Weights weightsA,
                                CellTally::Weights weightsB);
  static Evaluator BuildColumnEval(const SheetGrid& gridA, const SheetGrid& gridB, const MatchedLines& rows,
                                   bool byFormula, const ComparisonOptions& options, CellTally::Weights weightsA,
                                   CellTally::Weights weightsB);
  // Anti-pinned pairs evaluate to nothing, so they never become moves.
  static Evaluator ExcludeAntiPinned(Evaluator inner, const AntiPinList& antiPins);

  // One axis's search for moved lines. `Cells`: the cells of the two sheets,
  // which tells whether weighing every matched pair is work enough for
  // several threads. `Sieve`: pairs that share nothing score zero, below any
  // positive floor, and are not scored. `Counts`: the same Agree and Diff as
  // `Evaluate`, cheaper, for weighing the matched pairs whose release is
  // considered; empty: `Evaluate`. `Pins`: the axis's pins, whose pairs the
  // user fixed: never released.
  struct MoveSearch {
    const Matching::Pairing& Pairing;
    const std::vector<int>& OnlyA;
    const std::vector<int>& OnlyB;
    const Evaluator& Evaluate;
    const ComparisonOptions& Options;
    double LeastAgreedRarity;
    MatchProgress* Progress = nullptr;
    const HasCells& HasCellsA;
    const HasCells& HasCellsB;
    std::size_t Cells = 0;
    AgreementSieve Sieve = {};
    Evaluator Counts = {};
    PinMap Pins = {};
    // Where set, the counts of every matched pair at once, by pairing index:
    // the ones Counts (or Evaluate) gives each pair.
    PairCounts AllCounts = {};
  };
  static AxisMoves DetectAxisMoves(const MoveSearch& search);

  // (A-only indexes, B-only indexes) in pairing order.
  static std::pair<std::vector<int>, std::vector<int>> Redundant(const Matching::Pairing& pairing);
  static Matching::Pairing AsMatched(const std::vector<LineMatchQuality>& moved);
  static double Ratio(double agree, double differ, double penalty);
  static SheetComparison::Ptr Empty(const Common::Pair<SheetPtr>& sheets);

 private:
  // `ownModel`: the cost model was built here from these very options, so its
  // cached cell weights are the ones move scoring needs.
  static SheetComparison::Ptr Run(const SheetPtr& a, const SheetPtr& b, const ComparisonOptions& options,
                                  ILineCostModel& costModel, Common::IProgress* progress,
                                  class ProductLineCostModel* ownModel);
};

}  // namespace Ruvex::Core::Comparison
