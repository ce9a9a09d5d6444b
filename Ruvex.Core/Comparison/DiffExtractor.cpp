/*
 * Compares two sheets cell by cell once their rows and columns are paired, giving the changed
 * cells, the pairs that hold an unknown value, and agreement counts per row and column. Changed
 * cells and counts come from walking the matched rows and aligning each through the matched
 * columns, while unknown cells are looked up by position through maps that include moved lines
 * too. Pairs with a negative index are skipped. A position without a cell is reported as an empty
 * cell at its own row and column.
 */
#include "Ruvex.Core/Comparison/DiffExtractor.h"

#include <unordered_map>

#include "Ruvex.Core/Comparison/CellMatch.h"
#include "Ruvex.Core/Comparison/MatchedLines.h"

namespace Ruvex::Core::Comparison {

using Model::Cell;

// Results are appended to out, which keeps what it already holds.
void DiffExtractor::Extract(const SheetGrid& gridA, const SheetGrid& gridB,
                            std::span<const Matching::Correspondence> rowPairs,
                            std::span<const Matching::Correspondence> columnPairs, bool byFormula,
                            const CellPositions& unknownA, const CellPositions& unknownB, std::vector<CellPair>& out) {
  const MatchedLines columns = MatchedLines::Of(columnPairs);
  const bool anyUnknown = !unknownA.empty() || !unknownB.empty();
  std::vector<MatchedLines::Aligned> aligned;
  for (const auto& r : rowPairs) {
    if (r.A < 0 || r.B < 0) continue;
    columns.Align(gridA.Row(r.A), gridB.Row(r.B), CrossKey::Column, aligned);
    for (const auto& e : aligned) {
      if (e.A && e.B && CellMatch::DataEquals(*e.A, *e.B, byFormula)) continue;
      // The missing side takes its column from the matched pair at this position: with columns 2
      // and 3 paired and rows 5 and 7, a cell at (5, 2) without a partner gives an empty B cell at
      // (7, 3).
      const int columnA = e.A ? e.A->Column() : columns.LinesA()[static_cast<std::size_t>(e.Position)];
      const int columnB = e.B ? e.B->Column() : columns.LinesB()[static_cast<std::size_t>(e.Position)];
      // One unknown side is enough to drop the pair, since an unknown value can't be called
      // changed.
      if (anyUnknown && (unknownA.Contains(r.A, columnA) || unknownB.Contains(r.B, columnB))) continue;
      out.push_back({e.A ? *e.A : Cell(r.A, columnA, ""), e.B ? *e.B : Cell(r.B, columnB, "")});
    }
  }
}

// Keeps the comment but blanks the content, so the result never shows a value that counts as
// unknown.
Cell UnknownCellExtractor::Unknown(const SheetGrid& grid, int row, int column) {
  const Cell* cell = grid.Find(row, column);
  return Cell(row, column, "", cell ? cell->Comment() : std::nullopt);
}

namespace {

struct AxisMaps {
  std::unordered_map<int, int> aToB;
  std::unordered_map<int, int> bToA;
};

AxisMaps MapsOf(std::span<const Matching::Correspondence> pairs, std::span<const LineMatchQuality> moved) {
  AxisMaps m;
  for (const auto& c : pairs) {
    if (c.A < 0 || c.B < 0) continue;
    m.aToB.insert_or_assign(c.A, c.B);
    m.bToA.insert_or_assign(c.B, c.A);
  }
  for (const auto& q : moved) {
    m.aToB.insert_or_assign(q.IndexA, q.IndexB);
    m.bToA.insert_or_assign(q.IndexB, q.IndexA);
  }
  return m;
}

// Returns a pointer because 0 is a valid index; null means the line has no partner.
const int* Lookup(const std::unordered_map<int, int>& map, int key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

Cell CellOrEmpty(const SheetGrid& grid, int row, int column) {
  const Cell* cell = grid.Find(row, column);
  return cell ? *cell : Cell(row, column, "");
}

}  // namespace

std::vector<UnknownCellPair> UnknownCellExtractor::Extract(const SheetGrid& gridA, const SheetGrid& gridB,
                                                           std::span<const Matching::Correspondence> rowPairs,
                                                           std::span<const Matching::Correspondence> columnPairs,
                                                           std::span<const LineMatchQuality> movedRows,
                                                           std::span<const LineMatchQuality> movedColumns,
                                                           const CellPositions& unknownA,
                                                           const CellPositions& unknownB) {
  std::vector<UnknownCellPair> out;
  if (unknownA.empty() && unknownB.empty()) return out;
  const AxisMaps rows = MapsOf(rowPairs, movedRows);
  const AxisMaps columns = MapsOf(columnPairs, movedColumns);
  std::vector<CellPositions::Position> seen;
  for (const auto& [r, c] : unknownA) {
    const int* rb = Lookup(rows.aToB, r);
    const int* cb = Lookup(columns.aToB, c);
    // An unknown cell in a row or column without a partner gives no pair.
    if (!rb || !cb) continue;
    // Remembers the B position so that the second pass doesn't report it again: if A (3, 1) maps
    // to B (5, 1) and both are unknown, this pass emits one pair with both flags set and the next
    // skips (5, 1).
    seen.emplace_back(*rb, *cb);
    const bool unknownB2 = unknownB.Contains(*rb, *cb);
    out.push_back({Unknown(gridA, r, c), unknownB2 ? Unknown(gridB, *rb, *cb) : CellOrEmpty(gridB, *rb, *cb), true,
                   unknownB2});
  }
  const CellPositions seenSet(std::move(seen));
  for (const auto& [r, c] : unknownB) {
    if (seenSet.Contains(r, c)) continue;
    const int* ra = Lookup(rows.bToA, r);
    const int* ca = Lookup(columns.bToA, c);
    if (!ra || !ca) continue;
    out.push_back({CellOrEmpty(gridA, *ra, *ca), Unknown(gridB, r, c), false, true});
  }
  return out;
}

namespace {

// One walk over the matched rows: every lined-up cell pair counts for its row
// and for its column (a column's pairs under matched rows are exactly these),
// and, when asked, a differing pair is a changed cell unless its value is unknown.
ScoreCalculator::Scores Walk(const SheetGrid& gridA, const SheetGrid& gridB,
                             std::span<const Matching::Correspondence> rowPairs,
                             std::span<const Matching::Correspondence> columnPairs, bool byFormula,
                             const CellPositions* unknownA, const CellPositions* unknownB, std::vector<CellPair>* diffs) {
  const MatchedLines columns = MatchedLines::Of(columnPairs);
  // Compute passes null for both sets, and this flag keeps the later Contains calls from
  // dereferencing them.
  const bool anyUnknown = unknownA && unknownB && (!unknownA->empty() || !unknownB->empty());
  // One counter per matched column pair, indexed by an entry's Position.
  std::vector<int> columnAgree(static_cast<std::size_t>(columns.Count()), 0);
  std::vector<int> columnDiffer(static_cast<std::size_t>(columns.Count()), 0);
  ScoreCalculator::Scores scores;
  std::vector<MatchedLines::Aligned> aligned;
  for (const auto& r : rowPairs) {
    if (r.A < 0 || r.B < 0) continue;
    columns.Align(gridA.Row(r.A), gridB.Row(r.B), CrossKey::Column, aligned);
    int agree = 0, differ = 0;
    for (const auto& e : aligned) {
      const auto p = static_cast<std::size_t>(e.Position);
      if (e.A && e.B && CellMatch::DataEquals(*e.A, *e.B, byFormula)) {
        ++agree;
        ++columnAgree[p];
        continue;
      }
      // Counted before the checks on diffs and unknown values, so the scores are the same with or
      // without a list, and a pair left out as unknown still counts as differing.
      ++differ;
      ++columnDiffer[p];
      if (!diffs) continue;
      const int columnA = e.A ? e.A->Column() : columns.LinesA()[p];
      const int columnB = e.B ? e.B->Column() : columns.LinesB()[p];
      if (anyUnknown && (unknownA->Contains(r.A, columnA) || unknownB->Contains(r.B, columnB))) continue;
      diffs->push_back({e.A ? *e.A : Cell(r.A, columnA, ""), e.B ? *e.B : Cell(r.B, columnB, "")});
    }
    // A row pair without cells still gets an entry, with 0 and 0.
    scores.Rows.push_back({r.A, r.B, agree, differ});
  }
  scores.Columns.reserve(static_cast<std::size_t>(columns.Count()));
  for (std::size_t p = 0; p < static_cast<std::size_t>(columns.Count()); ++p)
    scores.Columns.push_back({columns.LinesA()[p], columns.LinesB()[p], columnAgree[p], columnDiffer[p]});
  return scores;
}

}  // namespace

ScoreCalculator::Scores ScoreCalculator::Compute(const SheetGrid& gridA, const SheetGrid& gridB,
                                                 std::span<const Matching::Correspondence> rowPairs,
                                                 std::span<const Matching::Correspondence> columnPairs,
                                                 bool byFormula) {
  return Walk(gridA, gridB, rowPairs, columnPairs, byFormula, nullptr, nullptr, nullptr);
}

// Fills diffs by the same rules as DiffExtractor::Extract, in the same walk that counts, so a
// change to one must be made to the other.
ScoreCalculator::Scores ScoreCalculator::ComputeWithDiffs(const SheetGrid& gridA, const SheetGrid& gridB,
                                                          std::span<const Matching::Correspondence> rowPairs,
                                                          std::span<const Matching::Correspondence> columnPairs,
                                                          bool byFormula, const CellPositions& unknownA,
                                                          const CellPositions& unknownB, std::vector<CellPair>& diffs) {
  return Walk(gridA, gridB, rowPairs, columnPairs, byFormula, &unknownA, &unknownB, &diffs);
}

}  // namespace Ruvex::Core::Comparison
