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

  // `cells`: the cells of the two sheets, which tells whether weighing every
  // matched pair is work enough for several threads. `sieve`: pairs that
  // share nothing score zero, below any positive floor, and are not scored.
  // `counts`: the same Agree and Diff as `evaluate`, cheaper, for weighing
  // the matched pairs whose release is considered; empty: `evaluate`.
  // `pins`: the axis's pins, whose pairs the user fixed: never released.
  static AxisMoves DetectAxisMoves(const Matching::Pairing& pairing, const std::vector<int>& onlyA,
                                   const std::vector<int>& onlyB, const Evaluator& evaluate,
                                   const ComparisonOptions& options, double leastAgreedRarity, MatchProgress* progress,
                                   const HasCells& hasCellsA, const HasCells& hasCellsB, std::size_t cells = 0,
                                   const AgreementSieve& sieve = {}, const Evaluator& counts = {},
                                   const PinMap& pins = {});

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
