#pragma once
// ASCII letter case: mapping one byte or a text, and comparing, prefix,
// suffix and substring tests that treat A-Z as a-z. Every other byte,
// including each byte of a multi-byte UTF-8 sequence, matches only itself,
// so these never depend on the locale. For comparing names as Excel does
// (Unicode simple case folding) use CaseFolding.h instead.

#include <cstddef>
#include <string>
#include <string_view>

namespace Ruvex::Core::Text {

constexpr char AsciiToLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiToUpper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiStrToLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiToLower(c);
  return lower;
}

constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  return true;
}

constexpr bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix) noexcept {
  return text.size() >= suffix.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

// True for an empty needle, as std::string_view::find finds one.
constexpr bool ContainsIgnoreAsciiCase(std::string_view text, std::string_view needle) noexcept {
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
    if (EqualsIgnoreAsciiCase(text.substr(i, needle.size()), needle)) return true;
  return false;
}

}  // namespace Ruvex::Core::Text
