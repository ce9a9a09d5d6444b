/*
 * Compares paired lines of two sheets cell by cell, where the matched lines of the other axis
 * define the positions, and counts how many positions agree and differ. Count serves single row or
 * column pairs, while ColumnPairsByRows handles many column pairs in one sweep over the rows.
 * CountScored adds weights and rarities to the counts. Weigh and CountWeighed split that work in
 * two, so that a weighed line can be reused; both sides must then be weighed with the same cross
 * key and matched lines.
 */
#include "Ruvex.Core/Comparison/Sheets/CellTally.h"

#include <tbb/parallel_for.h>

#include <algorithm>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"

namespace Ruvex::Core::Comparison {

namespace {

// A zero weight leaves the token out altogether, its rarity included. Rarity is gathered for
// agreement only.
void Tally(double weight, double rarity, bool equal, CellTally::Scored& s) {
  if (weight == 0) return;
  if (equal) {
    s.AgreedWeight += weight;
    s.AgreedRarity += rarity;
  } else {
    s.DifferingWeight += weight;
  }
}

// A comment or a link: a token when both sides have one, else the present
// side's weight differs.
void TallyOptional(const std::optional<std::string>& x, const std::optional<std::string>& y, double wx, double wy,
                   double rx, double ry, CellTally::Scored& s) {
  // Weights are added and rarities averaged: weights 1 and 3 with rarities 0.2 and 0.4 add 4 and
  // 0.3 when the texts are equal, and otherwise 4 to the differing weight. When neither side has a
  // text, nothing is added.
  if (x && y)
    Tally(wx + wy, (rx + ry) * 0.5, *x == *y, s);
  else if (x)
    s.DifferingWeight += wx;
  else if (y)
    s.DifferingWeight += wy;
}

// Both sides have a cell at the position.
void TallyPair(const Model::Cell& x, const Model::Cell& y, const CellWeight& wa, const CellWeight& wb, bool byFormula,
               CellTally::Scored& s) {
  // The keys decide both the count and the content token: compare them once.
  const bool sameKey = CellMatch::Key(x, byFormula) == CellMatch::Key(y, byFormula);
  // The count needs everything to be equal, while the tokens below are scored one by one. Two
  // cells with the same key but different comments raise Differ, yet their content weight still
  // counts as agreed. Strikes and link tooltips have no token, so they affect the count only.
  if (sameKey && x.Strikes() == y.Strikes() && x.Link() == y.Link() && x.LinkTooltip() == y.LinkTooltip() &&
      x.Comment() == y.Comment())
    ++s.Agree;
  else
    ++s.Differ;
  Tally(wa.Content + wb.Content, (wa.RarityContent + wb.RarityContent) * 0.5, sameKey, s);
  TallyOptional(x.Comment(), y.Comment(), wa.Comment, wb.Comment, wa.RarityComment, wb.RarityComment, s);
  TallyOptional(x.Link(), y.Link(), wa.Link, wb.Link, wa.RarityLink, wb.RarityLink, s);
}

// Only one side has a cell at the position.
void TallyLone(const CellWeight& w, CellTally::Scored& s) {
  ++s.Differ;
  s.DifferingWeight += w.Total();
}

}  // namespace

CellTally::Counts CellTally::Count(MatchedLines::CellSpan a, MatchedLines::CellSpan b, CrossKey key,
                                   const MatchedLines& matched, bool byFormula) {
  // The callback gets null for a side without a cell, so a lone cell counts as differing.
  const auto tally = [byFormula](Counts& c) {
    return [&c, byFormula](int, const Model::Cell* x, const Model::Cell* y) {
      if (x && y && CellMatch::DataEquals(*x, *y, byFormula))
        ++c.Agree;
      else
        ++c.Differ;
    };
  };
  const std::size_t cells = a.size() + b.size();
  const int positions = matched.Count();
  // The split gives each thread a contiguous stretch of both spans, which works only if positions
  // rise along with the cells. The two size checks ensure at least two parts.
  if (!matched.Monotone() || cells < 2 * SplitCells || positions < 2 || Common::ProcessorCount::Get() <= 1) {
    Counts c;
    matched.ForEachAligned(a, b, key, tally(c));
    return c;
  }
  // The lines of a long other axis (the columns of a tall sheet, only a few
  // of them) are counted in stretches of positions on several threads: the
  // counts are whole numbers, the same summed in any order.
  const auto parts = static_cast<int>(std::min<std::size_t>(cells / SplitCells, static_cast<std::size_t>(positions)));
  // Part k runs from entry k to entry k + 1 of these bounds. The first bound stays 0 and the last
  // is set to the full length below.
  std::vector<std::size_t> fromA(static_cast<std::size_t>(parts) + 1), fromB(fromA.size());
  for (int k = 1; k < parts; ++k) {
    // Both sides are cut at the same position, so a cell and its partner land in the same part.
    // Ten positions in three parts are cut at 3 and 6; the product is taken as long long because
    // it can exceed an int.
    const auto position = static_cast<int>(static_cast<long long>(positions) * k / parts);
    fromA[static_cast<std::size_t>(k)] = matched.StartOfA(a, key, position);
    fromB[static_cast<std::size_t>(k)] = matched.StartOfB(b, key, position);
  }
  fromA.back() = a.size(), fromB.back() = b.size();
  std::vector<Counts> counts(static_cast<std::size_t>(parts));
  // Each part writes only to its own entry of counts, so no lock is needed.
  tbb::parallel_for(0, parts, Common::RunContext::Wrap([&](int k) {
                      const auto at = static_cast<std::size_t>(k);
                      matched.ForEachAlignedIn(a, fromA[at], fromA[at + 1], b, fromB[at], fromB[at + 1], key,
                                               tally(counts[at]));
                    }));
  Counts c;
  for (const Counts& part : counts) c.Agree += part.Agree, c.Differ += part.Differ;
  return c;
}

CellTally::Counts CellTally::RowPair(const SheetGrid& gridA, const SheetGrid& gridB, int a, int b,
                                     const MatchedLines& columns, bool byFormula) {
  return Count(gridA.Row(a), gridB.Row(b), CrossKey::Column, columns, byFormula);
}

CellTally::Counts CellTally::ColumnPair(const SheetGrid& gridA, const SheetGrid& gridB, int a, int b,
                                        const MatchedLines& rows, bool byFormula) {
  return Count(gridA.Column(a), gridB.Column(b), CrossKey::Row, rows, byFormula);
}

// Returns one entry for each of the given column pairs, in their order; a pair with an unmatched
// side keeps zero counts. It reads each matched row once and credits every cell to the pair of its
// column, instead of walking down each pair separately.
std::vector<CellTally::Counts> CellTally::ColumnPairsByRows(const SheetGrid& gridA, const SheetGrid& gridB,
                                                            std::span<const Matching::Correspondence> columns,
                                                            const MatchedLines& rows, bool byFormula) {
  const std::size_t pairs = columns.size();
  // The pair of each column of one side, or -1.
  const auto pairOf = [&](bool sideA) {
    std::vector<int> of;
    for (std::size_t k = 0; k < pairs; ++k) {
      const auto& c = columns[k];
      if (c.A < 0 || c.B < 0) continue;
      const auto column = static_cast<std::size_t>(sideA ? c.A : c.B);
      // Grows only to the highest matched column, so lookup has to treat columns beyond it as
      // unpaired. A column should occur in one pair at most, since a later pair would overwrite
      // the earlier one.
      if (column >= of.size()) of.resize(column + 1, -1);
      of[column] = static_cast<int>(k);
    }
    return of;
  };
  const std::vector<int> pairOfA = pairOf(true), pairOfB = pairOf(false);
  const auto lookup = [](const std::vector<int>& of, int column) {
    return static_cast<std::size_t>(column) < of.size() ? of[static_cast<std::size_t>(column)] : -1;
  };
  // Each entry of a pair (a matched row where either column has a cell)
  // differs, unless both cells are there and equal.
  const auto count = [&](int from, int to, std::vector<Counts>& out) {
    std::vector<const Model::Cell*> cellA(pairs);
    std::vector<int> rowOfA(pairs, -1);  // the position cellA[k] was met at
    for (int p = from; p < to; ++p) {
      for (const Model::Cell& x : gridA.Row(rows.LinesA()[static_cast<std::size_t>(p)])) {
        const int k = lookup(pairOfA, x.Column());
        if (k < 0) continue;
        const auto at = static_cast<std::size_t>(k);
        cellA[at] = &x, rowOfA[at] = p;
        // Counted as differing for now; an equal cell of B in the same row turns this into an
        // agreement below. With A in columns 0 and 1 and B only in column 0, equal there, pair 0
        // ends with one Agree and pair 1 with one Differ.
        ++out[at].Differ;
      }
      for (const Model::Cell& y : gridB.Row(rows.LinesB()[static_cast<std::size_t>(p)])) {
        const int k = lookup(pairOfB, y.Column());
        if (k < 0) continue;
        const auto at = static_cast<std::size_t>(k);
        // The stored row position shows whether cellA is from this row or left over from an
        // earlier one, which saves clearing the arrays for every row.
        if (rowOfA[at] != p)
          ++out[at].Differ;
        else if (CellMatch::DataEquals(*cellA[at], y, byFormula))
          --out[at].Differ, ++out[at].Agree;
      }
    }
  };
  const int positions = rows.Count();
  // Each part gets at least 4096 positions: 10000 rows make two parts, and fewer than 8192 are
  // counted on the calling thread.
  const int parts = std::min(4 * Common::ProcessorCount::Get(), positions / 4096);
  std::vector<Counts> total(pairs);
  if (parts <= 1) {
    count(0, positions, total);
    return total;
  }
  // Counts are whole numbers: the same summed over stretches of rows in any order.
  std::vector<std::vector<Counts>> counts(static_cast<std::size_t>(parts), std::vector<Counts>(pairs));
  tbb::parallel_for(0, parts, Common::RunContext::Wrap([&](int k) {
                      // The end of part k is computed just like the start of part k + 1, so no
                      // position is skipped or counted twice.
                      const auto from = static_cast<int>(static_cast<long long>(positions) * k / parts);
                      const auto to = static_cast<int>(static_cast<long long>(positions) * (k + 1) / parts);
                      count(from, to, counts[static_cast<std::size_t>(k)]);
                    }));
  for (const auto& part : counts)
    for (std::size_t k = 0; k < pairs; ++k) total[k].Agree += part[k].Agree, total[k].Differ += part[k].Differ;
  return total;
}

// Runs as one sequential pass. Weights and rarities are doubles, so adding them up in parts, as
// Count does with whole numbers, could change the last digits.
CellTally::Scored CellTally::CountScored(MatchedLines::CellSpan a, MatchedLines::CellSpan b, CrossKey key,
                                         const MatchedLines& matched, bool byFormula, const Weights& weightsA,
                                         const Weights& weightsB) {
  Scored s;
  // At least one of the two cells must be present, because y is read whenever x is null.
  matched.ForEachAligned(a, b, key, [&](int, const Model::Cell* x, const Model::Cell* y) {
    if (x && y)
      TallyPair(*x, *y, weightsA(*x), weightsB(*y), byFormula, s);
    else
      TallyLone(x ? weightsA(*x) : weightsB(*y), s);
  });
  return s;
}

// Appends the cells that lie on a matched cross line, with position and weight, and drops the
// others. The entries point to the cells, which must therefore outlive them.
void CellTally::Weigh(MatchedLines::CellSpan line, CrossKey key, const MatchedLines& matched, bool sideA,
                      const Weights& weights, std::vector<Weighed>& out) {
  // Remembers where this line begins, so that the sort below leaves entries already in out
  // untouched.
  const std::size_t first = out.size();
  for (const Model::Cell& cell : line) {
    const int cross = CrossIndexOf(cell, key);
    const int position = sideA ? matched.PositionOfA(cross) : matched.PositionOfB(cross);
    if (position >= 0) out.push_back({position, &cell, weights(cell)});
  }
  // The cells of a line come in ascending cross index, so with monotone matching their positions
  // ascend already.
  if (!matched.Monotone())
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const Weighed& x, const Weighed& y) { return x.Position < y.Position; });
}

// Merges two lists made by Weigh, each of which must ascend by position. Positions 1, 3 against 3,
// 4 give a lone cell, a pair and another lone cell.
CellTally::Scored CellTally::CountWeighed(std::span<const Weighed> a, std::span<const Weighed> b, bool byFormula) {
  Scored s;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].Position == b[j].Position) {
      TallyPair(*a[i].Cell, *b[j].Cell, a[i].Weight, b[j].Weight, byFormula, s);
      ++i, ++j;
    } else if (a[i].Position < b[j].Position) {
      TallyLone(a[i++].Weight, s);
    } else {
      TallyLone(b[j++].Weight, s);
    }
  }
  // At most one list still has entries here, and none of them has a partner.
  for (; i < a.size(); ++i) TallyLone(a[i].Weight, s);
  for (; j < b.size(); ++j) TallyLone(b[j].Weight, s);
  return s;
}

}  // namespace Ruvex::Core::Comparison
