#pragma once
// The typeface of legend texts: one for Chinese, one for every other
// language, each with the font facts DrawingML and Escher text runs carry.

#include <cstdint>
#include <string>

namespace Ruvex::Excel {

struct LegendFont {
  std::string Name;
  std::string Panose;  // 20 hexadecimal digits
  int PitchFamily = 0;
  std::uint8_t Charset = 0;
  std::string Lang;  // language tag of the runs

  friend bool operator==(const LegendFont&, const LegendFont&) = default;
};

}  // namespace Ruvex::Excel
