#pragma once
// The named colours of the application style sheet: every window and style
// takes its colours from here by key. All are solid and fully opaque.

#include <QColor>
#include <QString>
#include <array>
#include <string_view>

namespace Ruvex::Gui {

struct NamedBrush {
  std::string_view Key;
  std::string_view Hex;  // "#RRGGBB"
};

class Brushes {
 public:
  static const std::array<NamedBrush, 26>& All();
  // Throws std::out_of_range for an unknown key: a typo in a view must fail loudly.
  static std::string_view Hex(std::string_view key);
  // The same "#RRGGBB", for style sheets.
  static QString HexText(std::string_view key);
  static QColor Color(std::string_view key);
};

}  // namespace Ruvex::Gui
