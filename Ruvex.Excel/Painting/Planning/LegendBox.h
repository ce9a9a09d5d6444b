#pragma once
// One rectangle of a laid-out legend, in points from the legend's top-left
// corner: its fill (solid, partly transparent, or dotted), outline and one
// line of text, centred vertically. The format painters turn each box into a
// shape of their own kind.

#include <optional>
#include <string>

namespace Ruvex::Excel {

struct LegendBox {
  double X = 0;
  double Y = 0;
  double W = 0;
  double H = 0;
  std::optional<std::string> Fill;  // six-digit RGB; none: no fill
  double FillOpacity = 1;           // below 1 the fill is partly transparent
  std::optional<std::string> Line;  // six-digit RGB; none: no outline
  double LinePt = 0;
  std::optional<std::string> Text;  // none: no text
  std::string TextColor = "000000";
  double FontPt = 10.5;
  bool Bold = false;
  bool Center = false;  // else left-aligned
  bool Dots = false;    // black dots over Fill instead of a solid fill

  friend bool operator==(const LegendBox&, const LegendBox&) = default;
};

}  // namespace Ruvex::Excel
