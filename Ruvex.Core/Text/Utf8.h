#pragma once
// UTF-8 text measured and cut the way the workbook formats count it: in UTF-16
// code units or code points. Invalid UTF-8 reads as U+FFFD, one byte at a time,
// so no input can make a helper fail or read past the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Ruvex::Core::Text {

inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

// Decodes the code point at `pos` and advances `pos` past it (past one byte when
// the sequence is invalid, yielding U+FFFD). Requires pos < s.size().
char32_t DecodeNext(std::string_view s, std::size_t& pos) noexcept;

// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

bool IsValidUtf8(std::string_view s) noexcept;
// The text with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s);

std::size_t CodePointCount(std::string_view s) noexcept;
std::size_t Utf16Length(std::string_view s) noexcept;
inline std::size_t Utf16Units(char32_t cp) noexcept { return cp >= 0x10000 ? 2 : 1; }

std::u16string ToUtf16(std::string_view s);
// Lone surrogates become U+FFFD.
std::string FromUtf16(std::u16string_view s);
std::u32string ToCodePoints(std::string_view s);
std::string FromCodePoints(std::u32string_view s);

// Byte offset of the code point that holds UTF-16 offset `units`; an offset in the
// middle of a surrogate pair rounds down to the pair's start. Past the end: s.size().
std::size_t ByteOffsetOfUtf16(std::string_view s, std::size_t units) noexcept;
// UTF-16 offset of byte offset `bytes` (rounded down to a code-point start).
std::size_t Utf16OffsetOfByte(std::string_view s, std::size_t bytes) noexcept;

// The UTF-16 range [start, start + length) of `s`, widened never, narrowed to whole
// code points: a start inside a pair moves past it, an end inside a pair moves before it.
std::string SliceUtf16(std::string_view s, std::size_t start, std::size_t length);
// At most `maxUnits` UTF-16 code units from the start, never ending inside a pair.
std::string TruncateUtf16(std::string_view s, std::size_t maxUnits);
// At most `maxCodePoints` code points from the start.
std::string TruncateCodePoints(std::string_view s, std::size_t maxCodePoints);

// Ordinal comparison by UTF-16 code units (the order of the workbook formats'
// own string comparisons; differs from byte order for U+E000..U+FFFF against
// supplementary characters). Returns <0, 0 or >0.
int CompareUtf16Ordinal(std::string_view a, std::string_view b) noexcept;

struct Utf16OrdinalLess {
  bool operator()(std::string_view a, std::string_view b) const noexcept { return CompareUtf16Ordinal(a, b) < 0; }
};

// Calls f(char32_t) for every code point.
template <class F>
void ForEachCodePoint(std::string_view s, F&& f) {
  std::size_t pos = 0;
  while (pos < s.size()) f(DecodeNext(s, pos));
}

}  // namespace Ruvex::Core::Text
