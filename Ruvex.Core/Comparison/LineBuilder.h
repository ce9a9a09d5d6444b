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

  // The same from token data computed once per cell (indexed like the sheet's
  // cells): the cost model's path, which interns and weighs every cell once.
  static LineList Build(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                        bool mapCross, const std::vector<LineToken>& cellTokens);
};

}  // namespace Ruvex::Core::Comparison
