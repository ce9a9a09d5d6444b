#pragma once
// Aligns one axis of two sheets: pairs the rows (or columns) of sheet A with
// those of sheet B given the other axis's current pairing. It splits the
// lines at pins, shortens long runs of empty lines, hands each piece to the
// table matcher (with the linear-memory matcher behind it), and restores the
// empty runs afterwards. An axis without gaps is paired by index.

#include <cstdint>
#include <exception>
#include <functional>
#include <set>
#include <span>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Alignment/AxisConstraints.h"
#include "Ruvex.Core/Comparison/Alignment/ILineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallbackEvent.h"
#include "Ruvex.Core/Comparison/Alignment/MatchProgress.h"
#include "Ruvex.Core/Comparison/Alignment/MemoryMode.h"
#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Matching/TableEditDistanceMatcher.h"

namespace Ruvex::Core::Comparison {

class AxisMatcher {
 public:
  using FallbackFunction = std::function<void(LowMemoryReason, std::exception_ptr)>;
  using ForbiddenFunction = std::function<bool(int, int)>;

  struct SolveSettings {
    FallbackFunction OnFallback;       // told when the full table gives way to the linear-memory matcher
    std::int64_t BandBudgetBytes = 0;  // band budget in memory-saving mode
    Comparison::MemoryMode MemoryMode = Comparison::MemoryMode::Fast;
    int EmptyRunThreshold = 256;
    bool DisableBanding = false;
  };

  // One axis to align: the two sheets, the other axis's current pairing
  // (null: none yet), whether the axis considers gaps (if not, lines pair by
  // index), the costs, the memory settings of the axis, the progress and the
  // user's pins and anti-pins (both may be null) and whom to tell of a fallback.
  struct MatchRequest {
    Axis Which;
    const SheetGrid& GridA;
    const SheetGrid& GridB;
    const Matching::Pairing* OtherPairing = nullptr;
    bool ConsiderGaps;
    ILineCostModel& CostModel;
    Comparison::MemoryMode MemoryMode;
    MatchProgress* Progress = nullptr;
    const AxisConstraints* Constraints = nullptr;
    bool DisableBanding;
    std::int64_t BandBudgetBytes;
    int EmptyRunThreshold;
    FallbackFunction OnFallback;
  };

  // The pairing of the axis in ascending order of both sides, covering every
  // line of both sheets (except for the index pairing of an axis without gaps).
  static Matching::Pairing Match(MatchRequest request);

  // i with i for every index from the least to the greatest of the axis over
  // the cells of both sheets.
  static Matching::Pairing Identity(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB);

  static Matching::Pairing Solve(const LineMatchingProblem& problem, const SolveSettings& settings,
                                 Common::IProgress* progress, const AxisConstraints* constraints);
  static Matching::Pairing SolveConstrained(const LineMatchingProblem& problem, const SolveSettings& settings,
                                            Common::IProgress* progress, const AxisConstraints& constraints);
  // One stretch of lines to solve (the whole axis, or the lines between two
  // pins) with the constraints seen from it.
  struct SegmentRequest {
    const LineList& LinesA;
    const LineList& LinesB;
    const LineMatchingProblem& Problem;
    const SolveSettings& Settings;
    Common::IProgress* Progress = nullptr;
    const ForbiddenFunction& Forbidden;
    const std::set<int>* AntiPinnedA = nullptr;
    const std::set<int>* AntiPinnedB = nullptr;
  };
  static Matching::Pairing SolveSegment(const SegmentRequest& segment);

  // The table matcher of every axis alignment, with the linear-memory matcher behind it.
  static std::shared_ptr<Matching::TableEditDistanceMatcher<LineRef>> CreateMatcher(const LineMatchingProblem& problem,
                                                                                    const SolveSettings& settings,
                                                                                    Common::IProgress* progress,
                                                                                    const ForbiddenFunction& forbidden);

  static LineList Slice(const LineList& lines, int start, int end);
  // Shifts a correspondence by a start on each side; absent sides stay absent.
  static Matching::Correspondence Offset(const Matching::Correspondence& c, int startA, int startB);
  // The members of `set` inside [start, end), shifted to start at 0; absent when none.
  static std::optional<std::set<int>> LocalSet(const std::set<int>* set, int start, int end);
};

}  // namespace Ruvex::Core::Comparison
