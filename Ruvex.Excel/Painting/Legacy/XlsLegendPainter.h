#pragma once
// Draws the legend into a worksheet of a painted legacy copy: one Escher
// shape group anchored to cells, with a rectangle or text box per legend box
// (positions inside the group in twentieths of a point), its OBJ records and
// the TXO records of its texts. A sheet without a drawing gets one, and a
// book without a drawing group gets its MSODRAWINGGROUP record. Converting
// the legend's position in points to cells needs the pixel width of the
// book's digits, measured with the font service.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintLegend.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"

namespace Ruvex::Excel {

class XlsLegendPainter {
 public:
  struct BookState {
    int DigitPixels = 7;
    // The dot pattern's picture in this book's drawing group (1-based); 0 until added.
    std::uint32_t PatternPicture = 0;
    // Legend fonts added to this book: (name, twips, bold, colour index) -> font index.
    std::map<std::tuple<std::string, int, bool, std::uint16_t>, std::uint16_t> Fonts;
  };
  // ARGB text -> palette index of this copy.
  using ColorIndex = std::function<std::uint16_t(const std::string& argb)>;
  // A cell coordinate of a client anchor: the column or row and the offset in it
  // (1/1024 of a column's width, 1/256 of a row's height).
  struct CellOffset {
    std::uint16_t Index = 0;
    std::uint16_t Offset = 0;
    friend bool operator==(const CellOffset&, const CellOffset&) = default;
  };

  // The widest digit of the book's default font in pixels; 7 when it cannot be measured.
  static int DigitWidth(const Xls::XlsBook& book);
  static void Add(Xls::XlsBook& book, std::size_t sheet, const PaintLegend& legend, const PaintColors& colors,
                  const ColorIndex& colorIndex, BookState& state);

  static double ColumnPixels(Xls::XlsBook& book, std::size_t sheet, std::uint16_t column, int digitPixels);
  static CellOffset ColumnAt(Xls::XlsBook& book, std::size_t sheet, double xPoints, int digitPixels);
  static CellOffset RowAt(Xls::XlsBook& book, std::size_t sheet, double yPoints);
  // Where a new MSODRAWINGGROUP goes among the globals records.
  static std::size_t DrawingGroupPosition(const std::vector<Xls::XlsRawRecord>& globals);
};

}  // namespace Ruvex::Excel
