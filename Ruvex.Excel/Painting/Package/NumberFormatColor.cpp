#include "Ruvex.Excel/Painting/Package/NumberFormatColor.h"

#include <array>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Painting/Package/FormatCodeScan.h"

namespace Ruvex::Excel {

namespace {

bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool NumberFormatColor::IsColor(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kNames{"Black",   "Blue", "Cyan",  "Green",
                                                          "Magenta", "Red",  "White", "Yellow"};
  for (std::string_view name : kNames) {
    if (Core::Text::EqualsOrdinalIgnoreCase(text, name)) return true;
  }
  if (text.size() < 6 || !AsciiEqualsIgnoreCase(text.substr(0, 5), "color")) return false;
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
