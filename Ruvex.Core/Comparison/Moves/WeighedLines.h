#pragma once
// Move scoring reads every candidate line once for each of its candidate
// partners, so the one-sided lines of a side are lined up against the matched
// lines of the other axis and weighed once, beforehand. Read-only after
// construction: any number of threads may read at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/Moves/MoveDetector.h"
#include "Ruvex.Core/Comparison/Sheets/CellTally.h"
#include "Ruvex.Core/Comparison/Sheets/MatchedLines.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"

namespace Ruvex::Core::Comparison {

class WeighedLines {
 public:
  WeighedLines() = default;
  // The rows (or columns) listed of one side, lined up through `cross` (the
  // matched columns, or rows) and weighed, in the order listed until `cap`
  // cells are held; the lines after that are left out.
  WeighedLines(const SheetGrid& grid, const std::vector<int>& lines, bool rows, const MatchedLines& cross, bool sideA,
               const CellTally::Weights& weights, std::size_t cap);

  // A weighed line's cells in position order, or nothing when it was left out.
  std::optional<std::span<const CellTally::Weighed>> Of(int line) const noexcept {
    if (line < 0 || static_cast<std::size_t>(line) >= slotOf_.size()) return std::nullopt;
    const int slot = slotOf_[static_cast<std::size_t>(line)];
    if (slot < 0) return std::nullopt;
    const auto s = static_cast<std::size_t>(slot);
    return std::span<const CellTally::Weighed>(cells_.data() + begin_[s], begin_[s + 1] - begin_[s]);
  }
  std::size_t CellCount() const noexcept { return cells_.size(); }

  // `scored` for the pairs with a line left out, the weighed lines for the
  // others; the same evaluation as the evaluators of SheetComparator.
  static MoveDetector::Evaluator Scoring(MoveDetector::Evaluator scored, std::shared_ptr<const WeighedLines> a,
                                         std::shared_ptr<const WeighedLines> b, bool byFormula, double penalty);

 private:
  std::vector<CellTally::Weighed> cells_;
  std::vector<std::uint32_t> begin_;  // per slot, and one past the last
  std::vector<int> slotOf_;           // line -> slot, -1 when left out
};

}  // namespace Ruvex::Core::Comparison
