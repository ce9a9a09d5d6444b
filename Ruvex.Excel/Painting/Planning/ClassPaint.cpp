/*
 * Reads the red-font mark off a fill text: "FFFFFF00|R" gives ("FFFFFF00", true), "|R" alone an
 * empty colour.
 */
#include "Ruvex.Excel/Painting/Planning/ClassPaint.h"

namespace Ruvex::Excel {

std::pair<std::string, bool> ClassPaint::Parse(std::string_view text) {
  if (text.size() > 1 && text.ends_with("|R")) return {std::string(text.substr(0, text.size() - 2)), true};
  return {std::string(text), false};
}

}  // namespace Ruvex::Excel
