#pragma once
// The legend to draw on one painted sheet: which comparison and side it
// explains, and whether it needs the row for cells of unknown value.

#include <optional>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Excel/Painting/ThreeWayBook.h"

namespace Ruvex::Excel {

struct PaintLegend {
  std::optional<ThreeWayBook> Book;  // none for a two-way legend
  Core::Common::Side Side = Core::Common::Side::A;
  bool UnknownCells = false;

  static PaintLegend TwoWay(Core::Common::Side side, bool unknownCells) { return {std::nullopt, side, unknownCells}; }

  friend bool operator==(const PaintLegend&, const PaintLegend&) = default;
};

}  // namespace Ruvex::Excel
