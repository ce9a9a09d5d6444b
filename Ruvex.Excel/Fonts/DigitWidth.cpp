/*
 * Opens the font through the service it is given and measures ten one-character strings, so
 * kerning between digits plays no part.
 */
#include "Ruvex.Excel/Fonts/DigitWidth.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Ruvex::Excel {
namespace {
// The digit width of the default workbook font (Calibri 11) at 96 dpi.
constexpr int kFallbackDigitWidth = 7;
}  // namespace

int DigitWidth(const FontMeasurement& fonts, std::string_view fontName, double heightPoints) {
  try {
    // 11 points give 14.67, so the font is opened at 15 pixels.
    const double pixels = std::round(heightPoints * 96.0 / 72.0);
    auto font = fonts.Open(fontName, false, pixels);
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
      widest = std::max(widest, font->TextWidth(std::string_view(&digit, 1)));
    return widest >= 1 ? static_cast<int>(std::lround(widest)) : kFallbackDigitWidth;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return kFallbackDigitWidth;
  }
}

}  // namespace Ruvex::Excel
