/*
 * Decodes code points forwards and backwards in UTF-8 text, classifies them by Unicode category,
 * and finds where quoted and bracketed runs end. The functions keep no state: a caller passes the
 * text and a byte offset and moves on by the length or end offset it gets back. ASCII is answered
 * by range checks before ICU is asked.
 */
#include "Ruvex.Excel/Formula/FormulaScan.h"

#include <unicode/uchar.h>

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Excel::FormulaScan {

bool IsLetter(char32_t cp) noexcept {
  if (cp < 0x80) return IsAsciiLetter(cp);
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      return true;
    default:
      return false;
  }
}

bool IsDecimalDigit(char32_t cp) noexcept {
  if (cp < 0x80) return IsAsciiDigit(cp);
  return u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER;
}

char32_t At(std::string_view s, std::size_t pos, std::size_t* length) noexcept {
  std::size_t next = pos;
  char32_t cp = Core::Text::DecodeNext(s, next);
  if (length) *length = next - pos;
  return cp;
}

char32_t Before(std::string_view s, std::size_t pos) noexcept {
  if (pos == 0) return 0;
  std::size_t start = pos - 1;
  // Step back over continuation bytes, at most three.
  while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  std::size_t next = start;
  char32_t cp = Core::Text::DecodeNext(s, next);
  // A decode that doesn't end exactly at pos means the bytes before it aren't one whole sequence,
  // so the replacement character is returned.
  return next == pos ? cp : Core::Text::ReplacementCharacter;
}

std::size_t QuotedRunEnd(std::string_view s, std::size_t pos) noexcept {
  const char q = s[pos];
  std::size_t i = pos + 1;
  while (i < s.size()) {
    if (s[i] == q) {
      // A doubled quote stays inside the run: in 'It''s'!A1 the run ends before the "!".
      if (i + 1 < s.size() && s[i + 1] == q) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return s.size();
}

std::size_t BracketRunEnd(std::string_view s, std::size_t pos) noexcept {
  int depth = 0;
  for (std::size_t i = pos; i < s.size(); ++i) {
    if (s[i] == '[') {
      ++depth;
    } else if (s[i] == ']' && --depth == 0) {
      return i + 1;
    }
  }
  return s.size();
}

}  // namespace Ruvex::Excel::FormulaScan
