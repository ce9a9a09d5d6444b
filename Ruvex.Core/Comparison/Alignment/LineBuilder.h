#pragma once
// Turns one sheet into the lines of one axis: every row (or column) becomes a
// sorted bag of tokens, one per cell, keyed by content or by position across
// the line, optionally through the other axis's pairing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

  // The lines of the grid's sheet along `axis`, one per index up to the sheet's
  // extent (Line::Empty where a line has no token). A cell whose cross line is
  // one-sided in `side` is left out; with mapCross its cross index becomes the
  // ordinal of its cross pair, and cells outside every pair are left out.
  static LineList Build(Axis axis, Axis crossAxis, const SheetGrid& grid, const CrossAxisMap::Side& side,
                        bool contentKeyed, const WeightFunction& weight, const InternFunction& intern, bool mapCross,
                        const KeyFunction& key);

  // The same with tokens made by `makeToken(cell index, cell)` (the cross
  // index is set afterwards): the cost model's path, which interns every cell once.
  template <class MakeToken>
  static LineList BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                            bool mapCross, MakeToken makeToken) {
    return BuildWith(axis, grid, side, contentKeyed, mapCross, makeToken, [](std::uint32_t) {});
  }
  // `fetchAhead(cell index)` is told of the cells a little before their
  // tokens are made, so that what making them reads can be fetched early.
  template <class MakeToken, class FetchAhead>
  static LineList BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                            bool mapCross, MakeToken makeToken, FetchAhead fetchAhead);

 private:
  static bool Place(Axis axis, const Model::Cell& cell, const CrossAxisMap::Side& side, bool mapCross, int& line,
                    int& cross) noexcept;
  static int LineCount(Axis axis, const SheetGrid& grid) noexcept;
  // Sorts the tokens of one line (by content then position, or by position) into a line.
  static LineRef MakeLine(std::vector<LineToken>& tokens, bool contentKeyed, LineArena& arena);
};

template <class MakeToken, class FetchAhead>
LineList LineBuilder::BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                                bool mapCross, MakeToken makeToken, FetchAhead fetchAhead) {
  const auto& cells = grid.Sheet()->Cells();
  const int lines = LineCount(axis, grid);
  LineList result(static_cast<std::size_t>(lines), Line::Empty());
  std::vector<LineToken> tokens;
  LineArena arena;
  int line = 0, cross = 0;
  constexpr std::size_t Ahead = 16;
  const std::vector<int>& indexes = axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes();
  auto rangeOf = [&](int l) { return axis == Axis::Row ? grid.Row(l) : grid.Column(l); };
  // The grid holds the cells of every line already, in order across it.
  for (std::size_t p = 0; p < indexes.size(); ++p) {
    const int l = indexes[p];
    const CellRange range = rangeOf(l);
    // Short lines: the next line's cells while this one is made; long ones: a run ahead.
    if (p + 1 < indexes.size()) {
      const CellRange next = rangeOf(indexes[p + 1]);
      if (next.size() <= Ahead)
        for (std::size_t k = 0; k < next.size(); ++k) fetchAhead(next.Index(k));
    }
    if (range.size() > Ahead)
      for (std::size_t k = 0; k < Ahead; ++k) fetchAhead(range.Index(k));
    tokens.clear();
    tokens.reserve(range.size());
    for (std::size_t k = 0; k < range.size(); ++k) {
      if (range.size() > Ahead && k + Ahead < range.size()) fetchAhead(range.Index(k + Ahead));
      const std::uint32_t at = range.Index(k);
      if (!Place(axis, cells[at], side, mapCross, line, cross)) continue;
      LineToken token = makeToken(at, cells[at]);
      token.CrossIndex = cross;
      tokens.push_back(token);
    }
    if (!tokens.empty()) result[static_cast<std::size_t>(l)] = MakeLine(tokens, contentKeyed, arena);
  }
  return result;
}

inline bool LineBuilder::Place(Axis axis, const Model::Cell& cell, const CrossAxisMap::Side& side, bool mapCross,
                               int& line, int& cross) noexcept {
  line = axis == Axis::Row ? cell.Row() : cell.Column();
  cross = axis == Axis::Row ? cell.Column() : cell.Row();
  // Cells of a cross line without partner take no part.
  if (cross < side.Size() && side.At(cross) == CrossAxisMap::OneSided) return false;
  if (mapCross) {
    cross = side.At(cross);
    if (cross < 0) return false;
  }
  return true;
}

}  // namespace Ruvex::Core::Comparison
