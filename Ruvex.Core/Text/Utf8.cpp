/*
 * Decodes, encodes, measures and cuts UTF-8 text. Reading goes through DecodeNext, directly or by
 * ForEachCodePoint, so the functions agree on where a code point ends and how many bytes an
 * invalid sequence takes; writing goes through AppendUtf8. The cutting functions find byte offsets
 * on code point boundaries first and repair the cut piece with SanitizeUtf8 last.
 */
#include "Ruvex.Core/Text/Utf8.h"

#include <cstdint>
#include <cstring>

namespace Ruvex::Core::Text {

namespace {
constexpr bool IsContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }
constexpr bool IsSurrogate(char32_t cp) noexcept { return cp >= 0xD800 && cp <= 0xDFFF; }
}  // namespace

char32_t DecodeNext(std::string_view s, std::size_t& pos) noexcept {
  const auto c0 = static_cast<unsigned char>(s[pos]);
  if (c0 < 0x80) {
    ++pos;
    return c0;
  }
  std::size_t need;
  char32_t cp;
  char32_t min;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only values
  // beyond U+10FFFF. They fall to the last branch together with stray continuation bytes.
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    need = 1, cp = c0 & 0x1F, min = 0x80;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    need = 2, cp = c0 & 0x0F, min = 0x800;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    need = 3, cp = c0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return ReplacementCharacter;
  }
  // Comparing with the bytes left, which are at least one, keeps the subtraction from wrapping and
  // the loop below from reading past the end.
  if (need >= s.size() - pos) {  // truncated sequence
    ++pos;
    return ReplacementCharacter;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if (!IsContinuation(c)) {
      // Only the lead byte is given up, so the byte that broke the sequence is decoded afresh: E3
      // 41 42 reads as U+FFFD, A, B.
      ++pos;
      return ReplacementCharacter;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // The lead byte alone does not rule out bad values: E0 80 80 gives 0, below the minimum 0x800,
  // and F4 90 80 80 gives 0x110000.
  if (cp < min || cp > 0x10FFFF || IsSurrogate(cp)) {
    ++pos;
    return ReplacementCharacter;
  }
  pos += need + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || IsSurrogate(cp)) cp = ReplacementCharacter;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+3042, for example, becomes E3 81 82.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view s) noexcept {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t before = pos;
    if (DecodeNext(s, pos) == ReplacementCharacter) {
      // A literal U+FFFD is valid; an invalid sequence advances one byte only.
      if (pos - before != 3) return false;
    }
  }
  return true;
}

std::string SanitizeUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  // An invalid byte grows to the three bytes of U+FFFD, so text with many of them can still
  // outgrow this reserve.
  out.reserve(s.size() + 8);
  ForEachCodePoint(s, [&](char32_t cp) { AppendUtf8(out, cp); });
  return out;
}

std::size_t CodePointCount(std::string_view s) noexcept {
  std::size_t n = 0, pos = 0;
  while (pos < s.size()) {
    DecodeNext(s, pos);
    ++n;
  }
  return n;
}

std::size_t Utf16Length(std::string_view s) noexcept {
  std::size_t n = 0, pos = 0;
  while (pos < s.size()) {
    // ASCII, eight bytes at a time where it can: one unit per byte.
    if (s.size() - pos >= 8) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + pos, 8);
      // The mask tests the top bit of each byte, so byte order does not matter. When it fails, one
      // code point is taken below and the test is tried again from there.
      if ((word & 0x8080808080808080ull) == 0) {
        pos += 8;
        n += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      ++n;
    } else {
      n += Utf16Units(DecodeNext(s, pos));
    }
  }
  return n;
}

std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough room for any input: one to three bytes give one unit and four bytes give two.
  out.reserve(s.size());
  ForEachCodePoint(s, [&](char32_t cp) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  });
  return out;
}

std::string FromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t u = s[i];
    // A high surrogate is joined only with a low one right after it. Otherwise it goes to
    // AppendUtf8 alone and the next unit is read on its own.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);
  }
  return out;
}

std::u32string ToCodePoints(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  ForEachCodePoint(s, [&](char32_t cp) { out.push_back(cp); });
  return out;
}

std::string FromCodePoints(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) AppendUtf8(out, cp);
  return out;
}

std::size_t ByteOffsetOfUtf16(std::string_view s, std::size_t units) noexcept {
  std::size_t pos = 0, seen = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    const std::size_t width = Utf16Units(DecodeNext(s, next));
    // In "a😀b", 2 units reach into the pair: 1 + 2 > 2, so the result is byte 1, where the pair
    // starts.
    if (seen + width > units) return pos;
    seen += width;
    pos = next;
  }
  return s.size();
}

std::size_t Utf16OffsetOfByte(std::string_view s, std::size_t bytes) noexcept {
  std::size_t pos = 0, units = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    const std::size_t width = Utf16Units(DecodeNext(s, next));
    if (next > bytes) break;
    units += width;
    pos = next;
  }
  return units;
}

std::string SliceUtf16(std::string_view s, std::size_t start, std::size_t length) {
  std::size_t pos = 0, seen = 0, begin = std::string_view::npos, end = s.size();
  // Saturates instead of wrapping, so a huge length means up to the end of the text.
  const std::size_t stop = length > SIZE_MAX - start ? SIZE_MAX : start + length;
  while (pos < s.size()) {
    std::size_t next = pos;
    const std::size_t width = Utf16Units(DecodeNext(s, next));
    // Must come before the end test, which may leave the loop at this same code point. In "a😀b",
    // start 2 lies inside the pair, so the slice begins at "b", where seen is 3; with length 1 it
    // also stops there and comes out empty.
    if (begin == std::string_view::npos && seen >= start) begin = pos;
    if (seen + width > stop) {
      end = pos;
      break;
    }
    seen += width;
    pos = next;
  }
  if (begin == std::string_view::npos || begin >= end) return {};
  return SanitizeUtf8(s.substr(begin, end - begin));
}

std::string TruncateUtf16(std::string_view s, std::size_t maxUnits) {
  // An invalid byte counts as one unit, and so does the U+FFFD that replaces it, so the repair
  // cannot push the text over the limit.
  return SanitizeUtf8(s.substr(0, ByteOffsetOfUtf16(s, maxUnits)));
}

std::string TruncateCodePoints(std::string_view s, std::size_t maxCodePoints) {
  std::size_t pos = 0, n = 0;
  while (pos < s.size() && n < maxCodePoints) {
    DecodeNext(s, pos);
    ++n;
  }
  return SanitizeUtf8(s.substr(0, pos));
}

int CompareUtf16Ordinal(std::string_view a, std::string_view b) noexcept {
  // Map each code point to a key that sorts like its first UTF-16 unit, then the second.
  auto key = [](char32_t cp) -> std::uint64_t {
    // U+FF5E gets first unit FF5E and U+1F600 gets D83D, so the supplementary character sorts
    // first although its code point is higher.
    if (cp < 0x10000) return static_cast<std::uint64_t>(cp) << 16;
    const char32_t v = cp - 0x10000;
    return (static_cast<std::uint64_t>(0xD800 + (v >> 10)) << 16) | (0xDC00 + (v & 0x3FF));
  };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = DecodeNext(a, i);
    const char32_t cb = DecodeNext(b, j);
    // An invalid byte and a literal U+FFFD decode alike, so texts with different bytes can compare
    // equal.
    if (ca == cb) continue;
    const auto ka = key(ca), kb = key(cb);
    if ((ka >> 16) != (kb >> 16)) return (ka >> 16) < (kb >> 16) ? -1 : 1;
    // Same first unit: a BMP character is a prefix of the pair's units.
    const auto la = ka & 0xFFFF, lb = kb & 0xFFFF;
    if (la == 0) return -1;
    if (lb == 0) return 1;
    return la < lb ? -1 : 1;
  }
  // One text is a prefix of the other by now, and the longer one sorts last.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace Ruvex::Core::Text
