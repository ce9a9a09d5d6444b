#pragma once
// The legend to draw on one painted sheet: which comparison and side it
// explains, and whether it needs the row for cells of unknown value. It is
// laid out once for every file format, as boxes measured in points from the
// legend's top-left corner, with its texts in the current text language.

#include <optional>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Excel/Painting/Planning/LegendBox.h"
#include "Ruvex.Excel/Painting/Planning/LegendFont.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayBook.h"

namespace Ruvex::Excel {

struct PaintLegend {
  using ThreeWayClass = Core::Comparison::ThreeWay::ThreeWayClass;

  std::optional<ThreeWayBook> Book;  // none for a two-way legend
  Core::Common::Side Side = Core::Common::Side::A;
  bool UnknownCells = false;

  static PaintLegend TwoWay(Core::Common::Side side, bool unknownCells) { return {std::nullopt, side, unknownCells}; }
  // Side B for book B, else A.
  static PaintLegend ThreeWay(ThreeWayBook book, bool unknownCells);

  // The change classes of a three-way legend's rows (none for two-way).
  std::vector<ThreeWayClass> Rows() const;
  int RowCount() const;
  double Width() const;
  double TextLeft() const;
  double TextWidth() const;
  double Height() const;

  // The Chinese font for exactly "zh", the other one for any other language.
  static LegendFont FontFor(std::string_view language);
  // Text key of a three-way row's description.
  static std::string_view Description(ThreeWayClass cls, ThreeWayBook book);
  // The boxes in drawing order (later ones lie over earlier ones).
  std::vector<LegendBox> Boxes(const PaintColors& colors) const;

  friend bool operator==(const PaintLegend&, const PaintLegend&) = default;
};

}  // namespace Ruvex::Excel
