/*
 * Maps and compares UTF-8 text one code point at a time with ICU's simple case mappings. Each code
 * point maps to exactly one, so "ß" stays "ß" in upper case, though the byte length may change.
 * Comparison upper-cases as it goes and stops at the first difference.
 */
#include "Ruvex.Core/Text/CaseFolding.h"

#include <unicode/uchar.h>

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Text {

namespace {
template <class Map>
std::string MapEach(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  ForEachCodePoint(s, [&](char32_t cp) { AppendUtf8(out, static_cast<char32_t>(map(static_cast<UChar32>(cp)))); });
  return out;
}

char32_t Upper(char32_t cp) {
  // ASCII skips the ICU call, with the same result.
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp)));
}
}  // namespace

std::string FoldCase(std::string_view s) {
  return MapEach(s, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

std::string ToUpperInvariant(std::string_view s) {
  return MapEach(s, [](UChar32 c) { return u_toupper(c); });
}

std::string ToLowerInvariant(std::string_view s) {
  return MapEach(s, [](UChar32 c) { return u_tolower(c); });
}

int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = Upper(DecodeNext(a, i));
    const char32_t cb = Upper(DecodeNext(b, j));
    if (ca == cb) continue;
    // Differing code points are encoded again because CompareUtf16Ordinal takes strings and
    // decides their order.
    std::string sa, sb;
    AppendUtf8(sa, ca);
    AppendUtf8(sb, cb);
    return CompareUtf16Ordinal(sa, sb);
  }
  // When one side is a prefix of the other, the shorter sorts first: "AB" comes before "abc".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool EqualsOrdinalIgnoreCase(std::string_view a, std::string_view b) { return CompareOrdinalIgnoreCase(a, b) == 0; }

}  // namespace Ruvex::Core::Text
