/*
 * Drops colour groups from a format code and leaves all other tokens as they were. Strip walks the
 * code token by token and asks IsColor about the text inside each closed bracket, so
 * "[>100][Red]0" becomes "[>100]0".
 */
#include "Ruvex.Excel/Painting/Package/NumberFormatColor.h"

#include <array>

#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Painting/Package/FormatCodeScan.h"

namespace Ruvex::Excel {

bool NumberFormatColor::IsColor(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kNames{"Black",   "Blue", "Cyan",  "Green",
                                                          "Magenta", "Red",  "White", "Yellow"};
  for (std::string_view name : kNames) {
    if (Core::Text::EqualsOrdinalIgnoreCase(text, name)) return true;
  }
  // Six characters mean "color" plus at least one more, which must be a digit: "Color10" passes, a
  // bare "Color" and "Colorful" don't.
  if (text.size() < 6 || !Core::Text::StartsWithIgnoreAsciiCase(text, "color")) return false;
  for (char c : text.substr(5)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<std::string> NumberFormatColor::Strip(std::string_view formatCode) {
  std::string out;
  out.reserve(formatCode.size());
  bool dropped = false;
  for (std::size_t pos = 0; pos < formatCode.size();) {
    FormatCodeScan::Token t = FormatCodeScan::Next(formatCode, pos);
    pos += t.Text.size();
    // A bracket that is never closed is kept as text.
    if (t.Kind == FormatCodeScan::TokenKind::Bracket && t.Closed && IsColor(t.Text.substr(1, t.Text.size() - 2))) {
      dropped = true;
      continue;
    }
    out.append(t.Text);
  }
  if (!dropped) return std::nullopt;
  return out;
}

}  // namespace Ruvex::Excel
