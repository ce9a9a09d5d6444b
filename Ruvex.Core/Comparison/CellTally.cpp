/*
 * Counts how well two matched lines agree, either as plain cell counts or with weights and
 * rarities. Both ways first line the cells up through the pairing of the other axis, then judge
 * each entry, where one side may be missing. The list of entries is a per-thread buffer shared by
 * both, so one count must finish before another starts on that thread.
 */
#include "Ruvex.Core/Comparison/CellTally.h"

#include "Ruvex.Core/Comparison/CellMatch.h"

namespace Ruvex::Core::Comparison {

namespace {

std::vector<MatchedLines::Aligned>& Scratch() {
  thread_local std::vector<MatchedLines::Aligned> pairs;
  return pairs;
}

void Tally(double weight, double rarity, bool equal, CellTally::Scored& s) {
  // A weight of exactly zero keeps its rarity out as well.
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
  if (x && y)
    Tally(wx + wy, (rx + ry) * 0.5, *x == *y, s);
  else if (x)
    s.DifferingWeight += wx;
  else if (y)
    s.DifferingWeight += wy;
}

}  // namespace

CellTally::Counts CellTally::Count(MatchedLines::CellSpan a, MatchedLines::CellSpan b, CrossKey key,
                                   const MatchedLines& matched, bool byFormula) {
  auto& pairs = Scratch();
  matched.Align(a, b, key, pairs);
  Counts c;
  for (const auto& e : pairs) {
    if (e.A && e.B && CellMatch::DataEquals(*e.A, *e.B, byFormula))
      ++c.Agree;
    else
      ++c.Differ;
  }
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

CellTally::Scored CellTally::CountScored(MatchedLines::CellSpan a, MatchedLines::CellSpan b, CrossKey key,
                                         const MatchedLines& matched, bool byFormula, const Weights& weightsA,
                                         const Weights& weightsB) {
  auto& pairs = Scratch();
  matched.Align(a, b, key, pairs);
  Scored s;
  for (const auto& e : pairs) {
    // The whole-cell verdict also covers strikes and the link tooltip, which are not weighed
    // below: a pair that differs only in strikes adds to Differ, yet its content still adds to
    // AgreedWeight.
    if (e.A && e.B && CellMatch::DataEquals(*e.A, *e.B, byFormula))
      ++s.Agree;
    else
      ++s.Differ;
    if (!e.A || !e.B) {
      // An entry is taken to have at least one side, so a missing A means that B is present.
      s.DifferingWeight += e.A ? weightsA(*e.A).Total() : weightsB(*e.B).Total();
      continue;
    }
    const CellWeight wa = weightsA(*e.A);
    const CellWeight wb = weightsB(*e.B);
    // Weights are summed but rarities averaged: weights 2 and 3 with rarities 1 and 2 add 5 and
    // 1.5 when the keys are equal, otherwise just 5 to DifferingWeight.
    Tally(wa.Content + wb.Content, (wa.RarityContent + wb.RarityContent) * 0.5,
          CellMatch::Key(*e.A, byFormula) == CellMatch::Key(*e.B, byFormula), s);
    TallyOptional(e.A->Comment(), e.B->Comment(), wa.Comment, wb.Comment, wa.RarityComment, wb.RarityComment, s);
    TallyOptional(e.A->Link(), e.B->Link(), wa.Link, wb.Link, wa.RarityLink, wb.RarityLink, s);
  }
  return s;
}

}  // namespace Ruvex::Core::Comparison
