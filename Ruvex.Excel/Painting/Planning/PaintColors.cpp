/*
 * Holds the shared two-way colour set, built on first use, and turns colour texts into HTML form
 * through PaintTones.
 */
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"

#include "Ruvex.Excel/Painting/Planning/PaintTones.h"

namespace Ruvex::Excel {

const PaintColors& PaintColors::Default() {
  static const PaintColors colors{"FFFFFF00", "FFFF8080", "FFFFFF00", "FF00FFFF", "FF99CCFF", "FFFF9900"};
  return colors;
}

std::string PaintColors::ToHtml(std::string_view argb) { return "#" + PaintTones::Rgb(argb); }

}  // namespace Ruvex::Excel
