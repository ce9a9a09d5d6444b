#pragma once
// The pixel width of a font's widest digit, the unit in which column widths
// are counted when a drawing is anchored to cells.

#include <string_view>

#include "Ruvex.Excel/Fonts/FontMeasurement.h"

namespace Ruvex::Excel {

// The typeface of `fontName` (the default one when the name is unknown) at
// round(heightPoints x 96 / 72) pixels; the widest of "0" to "9" measured one
// by one, rounded. 7 when that is below 1 or when measuring fails (running
// out of memory passes on).
int DigitWidth(const FontMeasurement& fonts, std::string_view fontName, double heightPoints);

}  // namespace Ruvex::Excel
