/*
 * Weighs the listed lines once into one flat cell list, with begin_ marking where each slot's
 * cells start and slotOf_ leading from a line to its slot. Scoring then compares two stored lines
 * directly and falls back to the given evaluator when either is absent.
 */
#include "Ruvex.Core/Comparison/Moves/WeighedLines.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"

namespace Ruvex::Core::Comparison {

WeighedLines::WeighedLines(const SheetGrid& grid, const std::vector<int>& lines, bool rows, const MatchedLines& cross,
                           bool sideA, const CellTally::Weights& weights, std::size_t cap) {
  const CrossKey key = rows ? CrossKey::Column : CrossKey::Row;
  begin_.push_back(0);
  for (const int line : lines) {
    if (line < 0) continue;
    const CellRange cells = rows ? grid.Row(line) : grid.Column(line);
    // The first line that does not fit ends the loop, even if a shorter one follows: with cap 100
    // and 90 held, a line of 20 stops it.
    if (cells_.size() + cells.size() > cap) break;
    if (static_cast<std::size_t>(line) >= slotOf_.size()) slotOf_.resize(static_cast<std::size_t>(line) + 1, -1);
    int& slot = slotOf_[static_cast<std::size_t>(line)];
    if (slot >= 0) continue;
    CellTally::Weigh(cells, key, cross, sideA, weights, cells_);
    slot = static_cast<int>(begin_.size()) - 1;
    begin_.push_back(static_cast<std::uint32_t>(cells_.size()));
  }
}

MoveDetector::Evaluator WeighedLines::Scoring(MoveDetector::Evaluator scored, std::shared_ptr<const WeighedLines> a,
                                              std::shared_ptr<const WeighedLines> b, bool byFormula, double penalty) {
  // The closure shares ownership of both tables, so they live as long as the evaluator.
  return [scored = std::move(scored), a = std::move(a), b = std::move(b), byFormula, penalty](int x, int y) {
    const auto lineA = a->Of(x);
    const auto lineB = lineA ? b->Of(y) : std::nullopt;
    if (!lineA || !lineB) return scored(x, y);
    const auto s = CellTally::CountWeighed(*lineA, *lineB, byFormula);
    return MoveDetector::Evaluation{s.Agree, s.Differ,
                                    SheetComparator::Ratio(s.AgreedWeight, s.DifferingWeight, penalty), s.AgreedRarity};
  };
}

}  // namespace Ruvex::Core::Comparison
