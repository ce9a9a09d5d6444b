#pragma once
// Turns one sheet into the lines of one axis: every row (or column) becomes a
// sorted bag of tokens, one per cell, keyed by content or by position across
// the line, optionally through the other axis's pairing.

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/CrossAxisMap.h"
#include "Ruvex.Core/Comparison/Alignment/Line.h"
#include "Ruvex.Core/Comparison/Alignment/LineArena.h"
#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"
#include "Ruvex.Core/Model/Cell.h"

namespace Ruvex::Core::Comparison {

class LineBuilder {
 public:
  struct Weights {
    double Content = 0, Comment = 0, Link = 0;
  };
  using WeightFunction = std::function<Weights(const Model::Cell&)>;
  using InternFunction = std::function<int(std::string_view)>;
  // The cell's comparison key, or absent for its content.
  using KeyFunction = std::function<std::optional<std::string>(const Model::Cell&)>;
  // The content ids of the sheet's cells, indexed like its cell list, and
  // what keeps them: a line whose tokens carry the ids of a run of its cells
  // as they stand reads them there instead of keeping a copy.
  // (Members without initialisers: clang cannot take `= {}` of a nested
  // struct with them as a default argument inside the class.)
  struct CellContentIds {
    const int* Ids;
    std::size_t Size;
    std::shared_ptr<const void> Owner;
  };

  // The lines of the grid's sheet along `axis`, one per index up to the sheet's
  // extent (Line::Empty where a line has no token). A cell whose cross line is
  // one-sided in `side` is left out; with mapCross its cross index becomes the
  // ordinal of its cross pair, and cells outside every pair are left out.
  static LineList Build(Axis axis, Axis crossAxis, const SheetGrid& grid, const CrossAxisMap::Side& side,
                        bool contentKeyed, const WeightFunction& weight, const InternFunction& intern, bool mapCross,
                        const KeyFunction& key);

  // The same with tokens made by `makeToken(cell index, row, column)` (the
  // cross index is set afterwards): the cost model's path, which interns every
  // cell once.
  template <class MakeToken>
  static LineList BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                            bool mapCross, MakeToken makeToken) {
    return BuildWith(axis, grid, side, contentKeyed, mapCross, makeToken, [](std::uint32_t) {});
  }
  // `fetchAhead(cell index)` is told of the cells a little before their
  // tokens are made, so that what making them reads can be fetched early.
  // Large builds call both from several threads at once: they must only read.
  // `cellIds`, when given, are the content ids makeToken gives the cells.
  template <class MakeToken, class FetchAhead>
  static LineList BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                            bool mapCross, MakeToken makeToken, FetchAhead fetchAhead,
                            const CellContentIds& cellIds = {});

 private:
  // Whether a cell at `cross` across its line takes part; with mapCross,
  // `cross` becomes the ordinal of its cross pair.
  static bool Place(const CrossAxisMap::Side& side, bool mapCross, int& cross) noexcept;
  // Lines of at least two runs of this many cells make their tokens side by side.
  static constexpr std::size_t LongLineRun = std::size_t{1} << 15;
  static int LineCount(Axis axis, const SheetGrid& grid) noexcept;
  // Where the grid's lines along `axis` are cut into ranges built side by
  // side (positions in its line index list, first 0, last its size); just
  // {0, size} where one thread builds them all.
  static std::vector<std::size_t> RangeBounds(Axis axis, const SheetGrid& grid);
  // The lines at positions [from, to) of the grid's line index list, into
  // `result`; with `sideBySide`, long lines call makeToken and fetchAhead
  // from several threads at once.
  template <class MakeToken, class FetchAhead>
  static void BuildLines(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                         bool mapCross, MakeToken& makeToken, FetchAhead& fetchAhead, std::size_t from, std::size_t to,
                         bool sideBySide, const CellContentIds& cellIds, LineList& result);
  // Sorts the tokens of one line (by content then position, or by position)
  // into a line; `spare` is a buffer the caller keeps from line to line.
  // `contentIds` as for LineArena::Make.
  static LineRef MakeLine(std::vector<LineToken>& tokens, std::vector<LineToken>& spare, bool contentKeyed,
                          LineArena& arena, const int* contentIds = nullptr);
};

template <class MakeToken, class FetchAhead>
LineList LineBuilder::BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                                bool mapCross, MakeToken makeToken, FetchAhead fetchAhead,
                                const CellContentIds& cellIds) {
  LineList result(static_cast<std::size_t>(LineCount(axis, grid)), Line::Empty());
  const std::vector<int>& indexes = axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes();
  auto build = [&](std::size_t from, std::size_t to) {
    BuildLines(axis, grid, side, contentKeyed, mapCross, makeToken, fetchAhead, from, to, true, cellIds, result);
  };
  const std::vector<std::size_t> bounds = RangeBounds(axis, grid);
  if (bounds.size() <= 2) {
    build(0, indexes.size());
    return result;
  }
  // Every line is made from its own cells alone, so ranges of lines are built
  // side by side, each into an arena of its own. A thread waiting here takes
  // only this build's ranges, not a longer task of whatever runs beside it.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(std::size_t{0}, bounds.size() - 1,
                      Common::RunContext::Wrap([&](std::size_t r) { build(bounds[r], bounds[r + 1]); }));
  });
  return result;
}

template <class MakeToken, class FetchAhead>
void LineBuilder::BuildLines(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                             bool mapCross, MakeToken& makeToken, FetchAhead& fetchAhead, std::size_t from,
                             std::size_t to, bool sideBySide, const CellContentIds& cellIds, LineList& result) {
  const auto& cells = grid.Sheet()->Cells();
  std::vector<LineToken> tokens, spare;
  LineArena arena(cellIds.Ids ? cellIds.Owner : nullptr);
  constexpr std::size_t Ahead = 16;
  // Down the columns of a filled rectangle, the grid knows every cell's row:
  // the cells, a row's width apart, are then not read at all.
  const bool rowsKnown = axis == Axis::Column && grid.ColumnsFillRows();
  const std::vector<int>& rows = grid.RowIndexes();
  const std::vector<int>& indexes = axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes();
  auto rangeOf = [&](int l) { return axis == Axis::Row ? grid.Row(l) : grid.Column(l); };
  // The grid holds the cells of every line already, in order across it.
  for (std::size_t p = from; p < to; ++p) {
    const int l = indexes[p];
    const CellRange range = rangeOf(l);
    // Short lines: the next line's cells while this one is made; long ones: a run ahead.
    if (p + 1 < to) {
      const CellRange next = rangeOf(indexes[p + 1]);
      if (next.size() <= Ahead)
        for (std::size_t k = 0; k < next.size(); ++k) fetchAhead(next.Index(k));
    }
    if (range.size() > Ahead)
      for (std::size_t k = 0; k < Ahead; ++k) fetchAhead(range.Index(k));
    tokens.clear();
    // The tokens of cells [first, last) of the line, those taking part
    // handed to `keep` in order.
    auto makeRun = [&](std::size_t first, std::size_t last, auto keep) {
      for (std::size_t k = first; k < last; ++k) {
        if (range.size() > Ahead && k + Ahead < last) fetchAhead(range.Index(k + Ahead));
        const std::uint32_t at = range.Index(k);
        int row = 0, column = l;
        if (rowsKnown)
          row = rows[k];
        else
          row = cells[at].Row(), column = cells[at].Column();
        int cross = axis == Axis::Row ? column : row;
        if (!Place(side, mapCross, cross)) continue;
        LineToken token = makeToken(at, row, column);
        token.CrossIndex = cross;
        keep(token);
      }
    };
    if (!sideBySide || range.size() < 2 * LongLineRun || Common::ProcessorCount::Get() <= 1) {
      tokens.reserve(range.size());
      makeRun(0, range.size(), [&](const LineToken& token) { tokens.push_back(token); });
    } else {
      // A long line (a column of a tall sheet) makes its tokens run by run
      // side by side, then closes the runs up in order.
      tokens.resize(range.size());
      const std::size_t runs = (range.size() + LongLineRun - 1) / LongLineRun;
      std::vector<std::size_t> made(runs);
      tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(std::size_t{0}, runs, Common::RunContext::Wrap([&](std::size_t r) {
                            const std::size_t first = r * LongLineRun;
                            LineToken* const into = tokens.data() + first;
                            LineToken* out = into;
                            makeRun(first, std::min(range.size(), first + LongLineRun),
                                    [&out](const LineToken& token) { *out++ = token; });
                            made[r] = static_cast<std::size_t>(out - into);
                          }));
      });
      std::size_t size = made[0];
      for (std::size_t r = 1; r < runs; ++r) {
        const LineToken* run = tokens.data() + r * LongLineRun;
        if (tokens.data() + size != run) std::copy(run, run + made[r], tokens.data() + size);
        size += made[r];
      }
      tokens.resize(size);
    }
    if (tokens.empty()) continue;
    // A row of a sheet's cells in order, all taking part, has their ids as
    // the cell list holds them.
    const std::size_t first = range.Index(0);
    const int* runIds = cellIds.Ids && first + tokens.size() <= cellIds.Size ? cellIds.Ids + first : nullptr;
    result[static_cast<std::size_t>(l)] = MakeLine(tokens, spare, contentKeyed, arena, runIds);
  }
}

inline bool LineBuilder::Place(const CrossAxisMap::Side& side, bool mapCross, int& cross) noexcept {
  // Cells of a cross line without partner take no part.
  if (cross < side.Size() && side.At(cross) == CrossAxisMap::OneSided) return false;
  if (mapCross) {
    cross = side.At(cross);
    if (cross < 0) return false;
  }
  return true;
}

}  // namespace Ruvex::Core::Comparison
