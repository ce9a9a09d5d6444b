#pragma once
// Turns one sheet into the lines of one axis: every row (or column) becomes a
// sorted bag of tokens, one per cell, keyed by content or by position across
// the line, optionally through the other axis's pairing.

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
  static LineList Finish(std::vector<std::vector<LineToken>>& buckets, bool contentKeyed);
};

template <class MakeToken>
LineList LineBuilder::BuildWith(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                                bool mapCross, MakeToken makeToken) {
  const auto& cells = grid.Sheet()->Cells();
  const int lines = LineCount(axis, grid);
  // Two passes: count, then fill buckets of exact size.
  std::vector<int> counts(static_cast<std::size_t>(lines), 0);
  int line = 0, cross = 0;
  for (const auto& cell : cells)
    if (Place(axis, cell, side, mapCross, line, cross)) ++counts[static_cast<std::size_t>(line)];
  std::vector<std::vector<LineToken>> buckets(static_cast<std::size_t>(lines));
  for (std::size_t k = 0; k < buckets.size(); ++k) buckets[k].reserve(static_cast<std::size_t>(counts[k]));
  counts = {};
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (!Place(axis, cells[k], side, mapCross, line, cross)) continue;
    LineToken token = makeToken(k, cells[k]);
    token.CrossIndex = cross;
    buckets[static_cast<std::size_t>(line)].push_back(token);
  }
  return Finish(buckets, contentKeyed);
}

}  // namespace Ruvex::Core::Comparison
