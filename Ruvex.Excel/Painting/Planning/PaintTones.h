#pragma once
// Colour texts between SpreadsheetML (eight-digit ARGB) and DrawingML
// (six-digit RGB).

#include <string>
#include <string_view>

namespace Ruvex::Excel {

class PaintTones {
 public:
  // An eight-character text loses its alpha pair; any other text is returned unchanged.
  static std::string Rgb(std::string_view argb);
};

}  // namespace Ruvex::Excel
