/*
 * Goes by length alone: no character is checked for being hex.
 */
#include "Ruvex.Excel/Painting/Planning/PaintTones.h"

namespace Ruvex::Excel {

std::string PaintTones::Rgb(std::string_view argb) { return std::string(argb.size() == 8 ? argb.substr(2) : argb); }

}  // namespace Ruvex::Excel
