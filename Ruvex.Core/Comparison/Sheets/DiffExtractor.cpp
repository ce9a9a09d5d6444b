/*
 * Lines up the cells of matched rows through the matched columns and derives changed cells, row
 * and column agreement counts, and pairs of cells with unknown values. Extraction alone and the
 * scoring walk share ChangedCells, so both apply one rule for what has changed. The scoring walk
 * cuts the row pairing into pieces, each filling tallies of its own, and joins them in pairing
 * order, so the result doesn't depend on thread timing. Unknown cells take another route: their
 * positions are carried to the other side through line maps that also cover moved lines.
 */
#include "Ruvex.Core/Comparison/Sheets/DiffExtractor.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <iterator>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/Sheets/MatchedLines.h"

namespace Ruvex::Core::Comparison {

using Model::Cell;

namespace {

// The changed-cell rule for one lined-up entry of rows a and b: hands the pair
// to `out` unless its cells are equal or a side's value is unknown.
class ChangedCells {
 public:
  // The unknown sets may be null, which turns the filter off. The object keeps a reference and
  // pointers to its arguments, so they must outlive it.
  ChangedCells(const MatchedLines& columns, bool byFormula, const CellPositions* unknownA,
               const CellPositions* unknownB)
      : columns_(columns),
        byFormula_(byFormula),
        unknownA_(unknownA),
        unknownB_(unknownB),
        anyUnknown_(unknownA && unknownB && (!unknownA->empty() || !unknownB->empty())) {}

  // A cell present on one side only is never equal, even when its content is empty, so it counts
  // as a difference.
  bool Equal(const Cell* x, const Cell* y) const noexcept {
    return x && y && CellMatch::DataEquals(*x, *y, byFormula_);
  }
  // For an entry that is not Equal.
  void Add(int a, int b, int position, const Cell* x, const Cell* y, std::vector<CellPair>& out) const {
    const auto p = static_cast<std::size_t>(position);
    // A missing cell can't tell its column, so the matched pair at this position supplies it: if
    // columns 2 and 3 are paired and the A cell is missing, column 2 is used for A.
    const int columnA = x ? x->Column() : columns_.LinesA()[p];
    const int columnB = y ? y->Column() : columns_.LinesB()[p];
    // One unknown side is enough to drop the pair. The flag comes first because it also guards the
    // two pointers, which may be null.
    if (anyUnknown_ && (unknownA_->Contains(a, columnA) || unknownB_->Contains(b, columnB))) return;
    out.push_back({x ? *x : Cell(a, columnA, ""), y ? *y : Cell(b, columnB, "")});
  }

 private:
  const MatchedLines& columns_;
  bool byFormula_;
  const CellPositions* unknownA_;
  const CellPositions* unknownB_;
  // True only when both sets were given and at least one has entries, which spares the two lookups
  // per differing pair otherwise.
  bool anyUnknown_;
};

}  // namespace

void DiffExtractor::Extract(const DiffWalk& walk) {
  const SheetGrid& gridA = walk.GridA;
  const SheetGrid& gridB = walk.GridB;
  const std::span<const Matching::Correspondence> rowPairs = walk.RowPairs;
  const std::span<const Matching::Correspondence> columnPairs = walk.ColumnPairs;
  const bool byFormula = walk.ByFormula;
  const CellPositions& unknownA = walk.UnknownA;
  const CellPositions& unknownB = walk.UnknownB;
  std::vector<CellPair>& out = walk.Diffs;
  const MatchedLines columns = MatchedLines::Of(columnPairs);
  const ChangedCells changed(columns, byFormula, &unknownA, &unknownB);
  for (const auto& r : rowPairs) {
    // An entry with a negative index has a line on one side only, so there is nothing to line up.
    if (r.A < 0 || r.B < 0) continue;
    columns.ForEachAligned(gridA.Row(r.A), gridB.Row(r.B), CrossKey::Column,
                           [&](int position, const Cell* x, const Cell* y) {
                             if (!changed.Equal(x, y)) changed.Add(r.A, r.B, position, x, y, out);
                           });
  }
}

Cell UnknownCellExtractor::Unknown(const SheetGrid& grid, int row, int column) {
  // The grid may hold no cell here; the result then has no comment either.
  const Cell* cell = grid.Find(row, column);
  return Cell(row, column, "", cell ? cell->Comment() : std::nullopt);
}

namespace {

// Line maps indexed by line number, -1 where a line has no partner.
struct AxisMaps {
  std::vector<int> aToB;
  std::vector<int> bToA;
};

// Builds both directions at once. Pairs (0,0) and (2,1) with a move (1,3) give aToB = {0, 3, 1}
// and bToA = {0, 2, -1, 1}.
AxisMaps MapsOf(std::span<const Matching::Correspondence> pairs, std::span<const LineMatchQuality> moved) {
  int maxA = -1, maxB = -1;
  for (const auto& c : pairs)
    if (c.A >= 0 && c.B >= 0) maxA = std::max(maxA, c.A), maxB = std::max(maxB, c.B);
  for (const auto& q : moved) maxA = std::max(maxA, q.IndexA), maxB = std::max(maxB, q.IndexB);
  // Each map ends at the highest partnered line; with no partnered lines the size is -1 + 1 = 0
  // and the map is empty.
  AxisMaps m{std::vector<int>(static_cast<std::size_t>(maxA + 1), -1),
             std::vector<int>(static_cast<std::size_t>(maxB + 1), -1)};
  // A later entry replaces an earlier one for the same line.
  const auto put = [&m](int a, int b) {
    if (a < 0 || b < 0) return;
    m.aToB[static_cast<std::size_t>(a)] = b;
    m.bToA[static_cast<std::size_t>(b)] = a;
  };
  for (const auto& c : pairs) put(c.A, c.B);
  // Moves go in after the pairs, so a line found in both lists maps to the partner of its move.
  for (const auto& q : moved) put(q.IndexA, q.IndexB);
  return m;
}

// Null means no partner, whether the key lies outside the map or its entry is -1. The pointer
// leads into the map and holds only while the map is neither resized nor destroyed.
const int* Lookup(const std::vector<int>& map, int key) {
  if (key < 0 || static_cast<std::size_t>(key) >= map.size()) return nullptr;
  const int& value = map[static_cast<std::size_t>(key)];
  return value < 0 ? nullptr : &value;
}

Cell CellOrEmpty(const SheetGrid& grid, int row, int column) {
  const Cell* cell = grid.Find(row, column);
  return cell ? *cell : Cell(row, column, "");
}

}  // namespace

// Goes through A's unknown cells first, then through those of B that the first pass hasn't
// covered. The result keeps that order, and the two flags of a pair tell which sides are unknown.
std::vector<UnknownCellPair> UnknownCellExtractor::Extract(const Request& request) {
  const SheetGrid& gridA = request.GridA;
  const SheetGrid& gridB = request.GridB;
  const std::span<const Matching::Correspondence> rowPairs = request.RowPairs;
  const std::span<const Matching::Correspondence> columnPairs = request.ColumnPairs;
  const std::span<const LineMatchQuality> movedRows = request.MovedRows;
  const std::span<const LineMatchQuality> movedColumns = request.MovedColumns;
  const CellPositions& unknownA = request.UnknownA;
  const CellPositions& unknownB = request.UnknownB;
  std::vector<UnknownCellPair> out;
  if (unknownA.empty() && unknownB.empty()) return out;
  const AxisMaps rows = MapsOf(rowPairs, movedRows);
  const AxisMaps columns = MapsOf(columnPairs, movedColumns);
  std::vector<CellPositions::Position> seen;
  for (const auto& [r, c] : unknownA) {
    const int* rb = Lookup(rows.aToB, r);
    const int* cb = Lookup(columns.aToB, c);
    // An unknown cell is left out unless both its row and its column have a partner.
    if (!rb || !cb) continue;
    // Remembers the B position so the second pass can't report the pair again. With rows 4 and 5
    // and columns 1 and 1 paired, unknown cells at A (4,1) and B (5,1) yield one pair with both
    // flags true.
    seen.emplace_back(*rb, *cb);
    const bool unknownB2 = unknownB.Contains(*rb, *cb);
    out.push_back(
        {Unknown(gridA, r, c), unknownB2 ? Unknown(gridB, *rb, *cb) : CellOrEmpty(gridB, *rb, *cb), true, unknownB2});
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

// Rows per piece of the walk; pieces run in parallel and are joined in order.
constexpr std::size_t WalkPieceRows = 8192;

// The tallies of one run of the row pairing: its row scores, its changed
// cells and its share of every column's counts.
struct WalkPiece {
  std::vector<LineMatchQuality> rows;
  std::vector<CellPair> diffs;
  std::vector<int> columnAgree;
  std::vector<int> columnDiffer;
};

// Writes to nothing but its own piece, which lets several calls run at once over the same grids
// and columns.
void WalkRows(const SheetGrid& gridA, const SheetGrid& gridB, std::span<const Matching::Correspondence> rowPairs,
              const MatchedLines& columns, const ChangedCells& changed, bool wantDiffs, WalkPiece& piece) {
  // The counters are indexed by position in the matched columns, not by sheet column, so every
  // piece has arrays of equal size that can be added up.
  piece.columnAgree.assign(static_cast<std::size_t>(columns.Count()), 0);
  piece.columnDiffer.assign(static_cast<std::size_t>(columns.Count()), 0);
  for (const auto& r : rowPairs) {
    if (r.A < 0 || r.B < 0) continue;
    int agree = 0, differ = 0;
    columns.ForEachAligned(gridA.Row(r.A), gridB.Row(r.B), CrossKey::Column,
                           [&](int position, const Cell* x, const Cell* y) {
                             const auto p = static_cast<std::size_t>(position);
                             if (changed.Equal(x, y)) {
                               ++agree;
                               ++piece.columnAgree[p];
                               return;
                             }
                             // Counted before the unknown filter in Add: a pair at an unknown
                             // position may lower the scores without appearing among the changed
                             // cells.
                             ++differ;
                             ++piece.columnDiffer[p];
                             if (wantDiffs) changed.Add(r.A, r.B, position, x, y, piece.diffs);
                           });
    // Every matched row gets a score, even one without lined-up cells; its counts are 0 and 0,
    // which Ratio reads as 1.
    piece.rows.push_back({r.A, r.B, agree, differ});
  }
}

// One walk over the matched rows: every lined-up cell pair counts for its row
// and for its column (a column's pairs under matched rows are exactly these),
// and, when asked, a differing pair is a changed cell unless its value is unknown.
ScoreCalculator::Scores Walk(const SheetGrid& gridA, const SheetGrid& gridB,
                             std::span<const Matching::Correspondence> rowPairs,
                             std::span<const Matching::Correspondence> columnPairs, bool byFormula,
                             const CellPositions* unknownA, const CellPositions* unknownB,
                             std::vector<CellPair>* diffs) {
  const MatchedLines columns = MatchedLines::Of(columnPairs);
  const ChangedCells changed(columns, byFormula, unknownA, unknownB);
  // Rounds up, so a partial last piece is kept: 20000 rows give 28191 / 8192 = 3 pieces, the last
  // one holding rows 16384 to 19999 of the pairing.
  const std::size_t pieceCount = (rowPairs.size() + WalkPieceRows - 1) / WalkPieceRows;
  // Sized once before the walk and not resized during it, since threads hold references to its
  // elements. An empty pairing still gets one piece with nothing to walk.
  std::vector<WalkPiece> pieces(std::max<std::size_t>(pieceCount, 1));
  const auto walkPiece = [&](std::size_t k) {
    const std::size_t from = k * WalkPieceRows;
    const std::size_t count = std::min(WalkPieceRows, rowPairs.size() - std::min(from, rowPairs.size()));
    WalkRows(gridA, gridB, rowPairs.subspan(std::min(from, rowPairs.size()), count), columns, changed, diffs != nullptr,
             pieces[k]);
  };
  // A single piece or a single processor gains nothing from threads, so the pieces are then walked
  // in a plain loop.
  if (pieces.size() > 1 && Common::ProcessorCount::Get() > 1) {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pieces.size(), 1),
                      Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& range) {
                        for (std::size_t k = range.begin(); k != range.end(); ++k) walkPiece(k);
                      }));
  } else {
    for (std::size_t k = 0; k < pieces.size(); ++k) walkPiece(k);
  }

  ScoreCalculator::Scores scores;
  std::size_t rowCount = 0, diffCount = 0;
  // Totals the sizes first so that the joined lists grow only once.
  for (const auto& piece : pieces) rowCount += piece.rows.size(), diffCount += piece.diffs.size();
  scores.Rows.reserve(rowCount);
  if (diffs) diffs->reserve(diffs->size() + diffCount);
  std::vector<int> columnAgree(static_cast<std::size_t>(columns.Count()), 0);
  std::vector<int> columnDiffer(static_cast<std::size_t>(columns.Count()), 0);
  // Joining by piece index keeps rows and changed cells in pairing order, whichever piece finished
  // first.
  for (auto& piece : pieces) {
    scores.Rows.insert(scores.Rows.end(), piece.rows.begin(), piece.rows.end());
    // Appends after whatever the caller's list already holds.
    if (diffs)
      diffs->insert(diffs->end(), std::make_move_iterator(piece.diffs.begin()),
                    std::make_move_iterator(piece.diffs.end()));
    for (std::size_t p = 0; p < columnAgree.size(); ++p) {
      columnAgree[p] += piece.columnAgree[p];
      columnDiffer[p] += piece.columnDiffer[p];
    }
    // Frees the piece's lists as soon as they are joined, which keeps the peak memory down on tall
    // sheets.
    piece = WalkPiece();
  }
  scores.Columns.reserve(static_cast<std::size_t>(columns.Count()));
  // Each matched column gets a score in position order, including one where no cells were lined
  // up.
  for (std::size_t p = 0; p < static_cast<std::size_t>(columns.Count()); ++p)
    scores.Columns.push_back({columns.LinesA()[p], columns.LinesB()[p], columnAgree[p], columnDiffer[p]});
  return scores;
}

}  // namespace

// With no unknown sets and no list to fill, the walk only counts.
ScoreCalculator::Scores ScoreCalculator::Compute(const SheetGrid& gridA, const SheetGrid& gridB,
                                                 std::span<const Matching::Correspondence> rowPairs,
                                                 std::span<const Matching::Correspondence> columnPairs,
                                                 bool byFormula) {
  return Walk(gridA, gridB, rowPairs, columnPairs, byFormula, nullptr, nullptr, nullptr);
}

// The unknown sets affect the changed cells only; the scores are those Compute would return.
ScoreCalculator::Scores ScoreCalculator::ComputeWithDiffs(const DiffWalk& walk) {
  return Walk(walk.GridA, walk.GridB, walk.RowPairs, walk.ColumnPairs, walk.ByFormula, &walk.UnknownA, &walk.UnknownB,
              &walk.Diffs);
}

}  // namespace Ruvex::Core::Comparison
