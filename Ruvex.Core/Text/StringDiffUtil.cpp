/*
 * Measures the distance between two UTF-8 texts in code points. IndelDistance picks the element
 * type for the shared Distance template: raw bytes when both texts are ASCII, decoded code points
 * otherwise.
 */
#include "Ruvex.Core/Text/StringDiffUtil.h"

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Text {

namespace {
bool IsAscii(std::string_view s) noexcept {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

std::int32_t StringDiffUtil::IndelDistance(std::string_view str1, std::string_view str2) {
  if (str1 == str2) return 0;
  // ASCII bytes are already code points: no conversion needed.
  if (IsAscii(str1) && IsAscii(str2))
    return Distance<char>(std::span<const char>(str1.data(), str1.size()),
                          std::span<const char>(str2.data(), str2.size()));
  // Bytes would overcount here: "é" against "e" is 2 edits in code points but 3 in bytes.
  const auto a = ToCodePoints(str1);
  const auto b = ToCodePoints(str2);
  return Distance<std::int32_t>(a, b);
}

std::int32_t StringDiffUtil::CodePointLength(std::string_view s) {
  return static_cast<std::int32_t>(CodePointCount(s));
}

std::vector<std::int32_t> StringDiffUtil::ToCodePoints(std::string_view s) {
  std::vector<std::int32_t> out;
  // The byte count bounds the code point count, so push_back never reallocates.
  out.reserve(s.size());
  ForEachCodePoint(s, [&](char32_t cp) { out.push_back(static_cast<std::int32_t>(cp)); });
  out.shrink_to_fit();
  return out;
}

}  // namespace Ruvex::Core::Text
