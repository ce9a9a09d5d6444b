/*
 * Compares code text as one-column sheets, then reworks the result so that edited lines show as
 * changed pairs instead of a deletion plus an insertion. MacroComparator and QueryComparator hand
 * their units to the shared Compare template, which calls CompareLines for each pair; that runs
 * AsSheet, the sheet comparator and PairChangedLines in turn. No step alters its input: a changed
 * result is a new object.
 */
#include "Ruvex.Core/Comparison/Books/CodeComparator.h"

#include <algorithm>
#include <climits>
#include <set>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"

namespace Ruvex::Core::Comparison {

using Matching::Correspondence;
using Matching::Pairing;
using Model::Cell;

namespace {

// A code sheet holds its cells in row order, so a line is found by binary search.
const Cell* CellOfLine(const Model::Sheet& sheet, int line) {
  const auto& cells = sheet.Cells();
  const auto it =
      std::lower_bound(cells.begin(), cells.end(), line, [](const Cell& c, int row) { return c.Row() < row; });
  return it != cells.end() && it->Row() == line ? &*it : nullptr;
}

}  // namespace

// Row gaps let an inserted or deleted line shift the ones after it. The sheets have a single
// column, and their cells are built from text without a formula.
ComparisonOptions CodeComparator::LineOptions(const ComparisonOptions& options) {
  ComparisonOptions copy = options;
  copy.ConsiderRowGaps = true;
  copy.ConsiderColumnGaps = false;
  copy.CompareByFormula = false;
  return copy;
}

SheetPtr CodeComparator::AsSheet(const Model::ICodeUnit& unit) {
  std::vector<Cell> cells;
  const auto& lines = unit.Lines();
  // The row is the line's index from 0, so lines "a", "", "b" give cells at rows 0 and 2. The
  // bound on i keeps the cast to int in range.
  for (std::size_t i = 0; i < lines.size() && i <= static_cast<std::size_t>(INT_MAX); ++i)
    if (!lines[i].empty()) cells.emplace_back(static_cast<int>(i), 0, lines[i]);
  // A sheet needs a name; a unit read without one still compares.
  const std::string name = unit.Name().empty() ? std::string("_") : unit.Name();
  return std::make_shared<const Model::Sheet>(name, std::move(cells), nullptr);
}

SheetComparison::Ptr CodeComparator::CompareLines(const Model::ICodeUnit& a, const Model::ICodeUnit& b,
                                                  const ComparisonOptions& lineOptions) {
  return PairChangedLines(SheetComparator::Compare(AsSheet(a), AsSheet(b), lineOptions, nullptr));
}

std::string CodeComparator::LineText(const Model::Sheet& sheet, int line) {
  const Cell* cell = CellOfLine(sheet, line);
  return cell ? std::string(cell->Content()) : std::string();
}

SheetComparison::Ptr CodeComparator::PairChangedLines(const SheetComparison::Ptr& c) {
  if (!c) throw Common::ArgumentNullException("lines");
  if (c->RedundantRows.A.empty() || c->RedundantRows.B.empty()) return c;
  const Model::Sheet& sheetA = *c->Sheets.A;
  const Model::Sheet& sheetB = *c->Sheets.B;

  std::vector<std::pair<int, int>> anchors{{-1, -1}};
  {
    std::vector<std::pair<int, int>> matched;
    for (const auto& p : c->RowPairs)
      if (p.A >= 0 && p.B >= 0) matched.emplace_back(p.A, p.B);
    std::stable_sort(matched.begin(), matched.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    int lastB = -1;
    // Anchors must rise on both sides, or gaps would overlap: of matches (0,0), (1,5), (2,3) the
    // last is left out because 3 is not above 5.
    for (const auto& m : matched)
      if (m.second > lastB) {
        anchors.push_back(m);
        lastB = m.second;
      }
  }
  anchors.emplace_back(INT_MAX, INT_MAX);

  std::set<int> restA(c->RedundantRows.A.begin(), c->RedundantRows.A.end());
  std::set<int> restB(c->RedundantRows.B.begin(), c->RedundantRows.B.end());
  std::vector<CellPair> diffCells(c->DiffCells.begin(), c->DiffCells.end());
  std::map<int, int> aToB;
  for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
    const auto [aA, aB] = anchors[k];
    const auto [nA, nB] = anchors[k + 1];
    std::vector<const Cell*> candidatesA, candidatesB;
    std::vector<int> rowsA, rowsB;
    for (auto it = restA.upper_bound(aA); it != restA.end() && *it < nA; ++it)
      if (const Cell* cell = CellOfLine(sheetA, *it)) candidatesA.push_back(cell), rowsA.push_back(*it);
    for (auto it = restB.upper_bound(aB); it != restB.end() && *it < nB; ++it)
      if (const Cell* cell = CellOfLine(sheetB, *it)) candidatesB.push_back(cell), rowsB.push_back(*it);
    const std::size_t n = std::min(candidatesA.size(), candidatesB.size());
    for (std::size_t i = 0; i < n; ++i) {
      diffCells.push_back({*candidatesA[i], *candidatesB[i]});
      aToB.emplace(rowsA[i], rowsB[i]);
      restA.erase(rowsA[i]);
      restB.erase(rowsB[i]);
    }
  }
  if (diffCells.size() == c->DiffCells.size()) return c;

  auto copy = std::make_shared<SheetComparison>(*c);
  copy->RowPairs = SharedRuns<Correspondence>(WithPairedLines(c->RowPairs->ToVector(), aToB));
  copy->RedundantRows = {SharedRuns<int>(Common::RunList<int>(restA.begin(), restA.end())),
                         SharedRuns<int>(Common::RunList<int>(restB.begin(), restB.end()))};
  copy->DiffCells = SharedList<CellPair>(std::move(diffCells));
  return copy;
}

// One-sided entries gather in a run until a matched entry or the end flushes it. A new pair is
// written where its deleted line stood, so the A side keeps its order.
Pairing CodeComparator::WithPairedLines(const Pairing& pairs, const std::map<int, int>& aToB) {
  std::set<int> pairedB;
  for (const auto& [a, b] : aToB) pairedB.insert(b);
  Pairing out;
  out.reserve(pairs.size());
  std::vector<Correspondence> run;
  const auto flush = [&] {
    const bool anyMapped =
        std::any_of(run.begin(), run.end(), [&](const Correspondence& e) { return e.B < 0 && aToB.contains(e.A); });
    // An inserted line's partner may sit in another run, because a match left out of the anchors
    // still ends a run here. Such a line is written with its partner there, so it is dropped here.
    if (!anyMapped) {
      for (const auto& e : run)
        if (!(e.A < 0 && pairedB.contains(e.B))) out.push_back(e);
    } else {
      std::vector<int> unpairedB;
      for (const auto& e : run)
        if (e.A < 0 && !pairedB.contains(e.B)) unpairedB.push_back(e.B);
      std::size_t u = 0;
      for (const auto& e : run) {
        if (e.A < 0) continue;
        const auto it = aToB.find(e.A);
        if (it == aToB.end()) {
          out.push_back(e);
          continue;
        }
        while (u < unpairedB.size() && unpairedB[u] < it->second) out.push_back({-1, unpairedB[u++]});
        out.push_back({e.A, it->second});
      }
      for (; u < unpairedB.size(); ++u) out.push_back({-1, unpairedB[u]});
    }
    run.clear();
  };
  for (const auto& e : pairs) {
    if (e.A >= 0 && e.B >= 0) {
      flush();
      out.push_back(e);
    } else {
      run.push_back(e);
    }
  }
  flush();
  return out;
}

// The callback gets null for a missing side and stores an empty optional. A present unit is
// copied, so the result keeps no pointer into the spans.
std::vector<ModuleComparison> MacroComparator::Compare(std::span<const Model::VbaModule> a,
                                                       std::span<const Model::VbaModule> b,
                                                       const ComparisonOptions& options) {
  return CodeComparator::Compare<Model::VbaModule, ModuleComparison>(
      a, b, options, [](const Model::VbaModule* x, const Model::VbaModule* y, SheetComparison::Ptr lines) {
        return ModuleComparison(x ? std::optional(*x) : std::nullopt, y ? std::optional(*y) : std::nullopt,
                                std::move(lines));
      });
}

std::vector<QueryComparison> QueryComparator::Compare(std::span<const Model::PowerQuery> a,
                                                      std::span<const Model::PowerQuery> b,
                                                      const ComparisonOptions& options) {
  return CodeComparator::Compare<Model::PowerQuery, QueryComparison>(
      a, b, options, [](const Model::PowerQuery* x, const Model::PowerQuery* y, SheetComparison::Ptr lines) {
        return QueryComparison(x ? std::optional(*x) : std::nullopt, y ? std::optional(*y) : std::nullopt,
                               std::move(lines));
      });
}

}  // namespace Ruvex::Core::Comparison
