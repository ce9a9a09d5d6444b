#pragma once
// One coloured mark: a fill colour (eight-digit ARGB text) and whether the
// marked text is red. As a fill text the pair is written as the colour
// followed by "|R" when the font is red.

#include <string>
#include <string_view>
#include <utility>

namespace Ruvex::Excel {

struct ClassPaint {
  std::string Fill;
  bool RedFont = false;

  // The fill text: the colour, with "|R" appended for a red font.
  std::string ToFillText() const { return RedFont ? Fill + "|R" : Fill; }
  // Splits a fill text into (colour, red font).
  static std::pair<std::string, bool> Parse(std::string_view text);

  friend bool operator==(const ClassPaint&, const ClassPaint&) = default;
};

}  // namespace Ruvex::Excel
