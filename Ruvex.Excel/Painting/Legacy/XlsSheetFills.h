#pragma once
// The cell, row and column fills of one worksheet of a legacy copy: the
// two-way fills (moved, redundant, crossings, differences, dotted unknown
// cells) and the three-way class fills. Cells are created only where a fill
// or a dot must show; row and column bands colour existing cells and the
// row's or column's own style.

#include <cstdint>
#include <functional>
#include <string>

#include "Ruvex.Excel/Painting/Legacy/XlsStyles.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"

namespace Ruvex::Excel {

class XlsSheetFills {
 public:
  // A colour text to its palette index in this book.
  using IndexOf = std::function<std::uint16_t(const std::string& argb)>;
  // Palette index of the dots' background where no band or cell colour applies (white).
  static constexpr std::uint16_t NoBandDotBackground = 9;

  XlsSheetFills(Xls::XlsBook& book, std::size_t sheet, XlsStyles& styles)
      : book_(book), sheet_(sheet), styles_(styles) {}

  void PaintTwoWay(const SheetPaintPlan& plan, std::uint16_t diff, std::uint16_t redundant, std::uint16_t moved);
  void PaintThreeWay(const SheetPaintPlan& plan, const IndexOf& index);

  void FillRow(int row, std::uint16_t colour, bool redFont);
  void FillColumn(int column, std::uint16_t colour, bool redFont);
  // The cell (created blank when missing) gets the filled or dotted variant of its style.
  void FillCell(int row, int column, std::uint16_t colour, bool redFont);
  void DotCell(int row, int column, std::uint16_t colour);

 private:
  static bool InSheet(int row, int column) { return row >= 0 && row <= 0xFFFF && column >= 0 && column <= 0xFF; }
  std::uint16_t StyleOrCreate(int row, int column);

  Xls::XlsBook& book_;
  std::size_t sheet_;
  XlsStyles& styles_;
};

}  // namespace Ruvex::Excel
