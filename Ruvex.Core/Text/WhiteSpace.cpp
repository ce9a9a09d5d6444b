/*
 * Classifies Unicode white space and trims it from UTF-8 text. The trimmed results are views into
 * the caller's bytes, so they must not outlive them.
 */
#include "Ruvex.Core/Text/WhiteSpace.h"

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Text {

bool IsWhiteSpace(char32_t cp) noexcept {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
  switch (cp) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view TrimStart(std::string_view s) noexcept {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    // Decoding advances next, not pos, so pos still marks the start of the first code point to
    // keep.
    if (!IsWhiteSpace(DecodeNext(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view TrimEnd(std::string_view s) noexcept {
  if (s.empty()) return s;
  const auto last = static_cast<unsigned char>(s.back());
  // An ASCII byte is never part of a longer sequence, so the last byte alone can settle this case
  // without a walk.
  if (last < 0x80 && !IsWhiteSpace(last)) return s;
  // Walk forwards (UTF-8 cannot be decoded backwards safely when invalid) and
  // remember where the last non-white code point ended.
  std::size_t pos = 0, keep = 0;
  while (pos < s.size()) {
    const char32_t cp = DecodeNext(s, pos);
    if (!IsWhiteSpace(cp)) keep = pos;
  }
  // Text that is all white space leaves keep at 0 and gives an empty view.
  return s.substr(0, keep);
}

std::string_view Trim(std::string_view s) noexcept { return TrimEnd(TrimStart(s)); }

}  // namespace Ruvex::Core::Text
