#pragma once
// The colour steps of a legacy painting pass that work on the whole book:
// neutralising the book's own colours (fills, borders, fonts, coloured
// number formats, conditional formats), reserving the three-way tones in
// the palette, and turning a colour text into a palette index of this book.

#include <cstdint>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Painting/UnpaintedElement.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/Xls/Writing/XlsPalette.h"

namespace Ruvex::Excel {

class XlsBookColors {
 public:
  // No fill, grey borders, automatic font colours, number formats without
  // colour codes, no conditional formats. Sheets whose conditional formats
  // could not be removed are listed.
  static std::vector<UnpaintedElement> ClearOriginalColors(Xls::XlsBook& book);
  // After neutralising: every palette index that nothing of the book names
  // any more may take a new colour (the painter's own black, white, red and
  // border grey excepted). Named are the colours of cell formats (XF and
  // XFEXT), fonts, tabs, custom gridlines, chart formats and drawings.
  static void MarkFreeSlots(Xls::XlsBook& book, Xls::XlsPalette& palette);
  // The twelve three-way tones into slots 56..63, 52..55, skipping tones the palette already holds.
  static void ReserveThreeWayColors(Xls::XlsPalette& palette);
  // An exact entry, else a free slot, else the nearest entry. `argb` is eight hex digits.
  static std::uint16_t Index(Xls::XlsPalette& palette, std::string_view argb);
  static Xls::XlsPalette::Rgb ParseArgb(std::string_view argb);
  // The colour as drawing (Escher) records hold it: red in the low byte, then green, then blue.
  static std::uint32_t DrawingColor(std::string_view argb);
};

}  // namespace Ruvex::Excel
