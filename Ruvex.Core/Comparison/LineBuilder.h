#pragma once
// Turns one sheet into the lines of one axis: every row (or column) becomes a
// sorted bag of tokens, one per cell, keyed by content or by position across
// the line, optionally through the other axis's pairing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/CrossAxisMap.h"
#include "Ruvex.Core/Comparison/Line.h"
#include "Ruvex.Core/Comparison/SheetGrid.h"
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
                            bool mapCross, MakeToken makeToken);

 private:
  static bool Place(Axis axis, const Model::Cell& cell, const CrossAxisMap::Side& side, bool mapCross, int& line,
                    int& cross) noexcept;
  static int LineCount(Axis axis, const SheetGrid& grid) noexcept;
  // Sorts the tokens of one line (by content then position, or by position) into a line.
  static LineRef MakeLine(std::vector<LineToken>& tokens, bool contentKeyed);
};

template <class MakeToken>
LineList LineBuilder::BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                                bool mapCross, MakeToken makeToken) {
  const auto& cells = grid.Sheet()->Cells();
  const int lines = LineCount(axis, grid);
  LineList result(static_cast<std::size_t>(lines), Line::Empty());
  std::vector<LineToken> tokens;
  int line = 0, cross = 0;
  // The grid holds the cells of every line already, in order across it.
  for (const int l : axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes()) {
    const CellRange range = axis == Axis::Row ? grid.Row(l) : grid.Column(l);
    tokens.clear();
    tokens.reserve(range.size());
    for (std::size_t k = 0; k < range.size(); ++k) {
      const std::uint32_t at = range.Indexes()[k];
      if (!Place(axis, cells[at], side, mapCross, line, cross)) continue;
      LineToken token = makeToken(at, cells[at]);
      token.CrossIndex = cross;
      tokens.push_back(token);
    }
    if (!tokens.empty()) result[static_cast<std::size_t>(l)] = MakeLine(tokens, contentKeyed);
  }
  return result;
}

}  // namespace Ruvex::Core::Comparison
