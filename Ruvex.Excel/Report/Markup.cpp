/*
 * Escapes UTF-8 text for markup in one left-to-right pass that the public functions share through
 * Append; a flag turns on the extra underscore rule for cell text. ASCII bytes are handled one by
 * one, three-byte surrogates are tried next, and the rest goes to the strict decoder. That order
 * matters, because the decoder would otherwise refuse a surrogate pair that can still be joined
 * into one character.
 */
#include "Ruvex.Excel/Report/Markup.h"

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Excel::Report::Markup {

namespace {

using Ruvex::Core::Text::AppendUtf8;
using Ruvex::Core::Text::DecodeNext;
using Ruvex::Core::Text::ReplacementCharacter;

bool IsHex(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_x" four hex digits "_" starting at i.
bool IsEncodedCharacter(std::string_view s, std::size_t i) noexcept {
  // The length test comes first, so the indexes up to i + 6 stay inside the text.
  if (s.size() - i < 7 || s[i + 1] != 'x' || s[i + 6] != '_') return false;
  return IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) && IsHex(s[i + 5]);
}

bool IsContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

// A surrogate written as three UTF-8 bytes (ED A0..BF xx), which strict UTF-8
// refuses; returns its value or 0.
char32_t EncodedSurrogateAt(std::string_view s, std::size_t i) noexcept {
  if (s.size() - i < 3) return 0;
  const auto b0 = static_cast<unsigned char>(s[i]);
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  const auto b2 = static_cast<unsigned char>(s[i + 2]);
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || !IsContinuation(b2)) return 0;
  return 0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
}

void Append(std::string& out, std::string_view s, bool cellText) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "&quot;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '\'':
          out += "&apos;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '_':
          // In cell text _x0041_ becomes _x005F_x0041_, which a reader decodes back to _x0041_.
          out += cellText && IsEncodedCharacter(s, i) ? "_x005F_" : "_";
          break;
        default:
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    if (const char32_t high = EncodedSurrogateAt(s, i)) {
      // ED A0 BD ED B8 80 gives D83D and DE00, joined as U+1F600. A leading low surrogate finds no
      // partner, and a second high one is left for the next round.
      const char32_t low = high <= 0xDBFF ? EncodedSurrogateAt(s, i + 3) : 0;
      if (low >= 0xDC00) {
        AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
        i += 6;
      } else {
        i += 3;  // a lone surrogate
      }
      continue;
    }
    const std::size_t start = i;
    const char32_t cp = DecodeNext(s, i);
    if (cp == 0xFFFE || cp == 0xFFFF) continue;
    // A real U+FFFD takes three bytes and is copied below; a width of one marks a byte that could
    // not be decoded.
    if (cp == ReplacementCharacter && i - start == 1) {
      AppendUtf8(out, ReplacementCharacter);  // an invalid byte
      continue;
    }
    out.append(s.data() + start, i - start);
  }
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) { Append(out, text, false); }

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Append(out, text, false);
  return out;
}

void AppendCellText(std::string& out, std::string_view text) { Append(out, text, true); }

}  // namespace Ruvex::Excel::Report::Markup
