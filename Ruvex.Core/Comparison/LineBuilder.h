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
  struct Placed {
    std::uint32_t cell;
    int cross;
  };
  // Sorts the tokens of one line (by content then position, or by position) into a line.
  static LineRef MakeLine(std::vector<LineToken>& tokens, bool contentKeyed);
};

template <class MakeToken>
LineList LineBuilder::BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                                bool mapCross, MakeToken makeToken) {
  const auto& cells = grid.Sheet()->Cells();
  const int lines = LineCount(axis, grid);
  // Cells placed per line first (8 bytes each); tokens are made line by line.
  std::vector<std::size_t> starts(static_cast<std::size_t>(lines) + 1, 0);
  int line = 0, cross = 0;
  for (const auto& cell : cells)
    if (Place(axis, cell, side, mapCross, line, cross)) ++starts[static_cast<std::size_t>(line) + 1];
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  std::vector<Placed> placed(starts.back());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (Place(axis, cells[k], side, mapCross, line, cross))
      placed[next[static_cast<std::size_t>(line)]++] = {static_cast<std::uint32_t>(k), cross};
  next = {};

  LineList result(static_cast<std::size_t>(lines), Line::Empty());
  std::vector<LineToken> tokens;
  for (std::size_t l = 0; l < static_cast<std::size_t>(lines); ++l) {
    if (starts[l] == starts[l + 1]) continue;
    tokens.clear();
    tokens.reserve(starts[l + 1] - starts[l]);
    for (std::size_t k = starts[l]; k < starts[l + 1]; ++k) {
      LineToken token = makeToken(placed[k].cell, cells[placed[k].cell]);
      token.CrossIndex = placed[k].cross;
      tokens.push_back(token);
    }
    result[l] = MakeLine(tokens, contentKeyed);
  }
  return result;
}

}  // namespace Ruvex::Core::Comparison
