#pragma once
// Character classes and run scanners shared by the formula text rewrites.
// Positions are byte offsets into UTF-8 text; classification is by code point.

#include <cstddef>
#include <string>
#include <string_view>

namespace Ruvex::Excel::FormulaScan {

bool IsLetter(char32_t cp) noexcept;        // Lu, Ll, Lt, Lm, Lo
bool IsDecimalDigit(char32_t cp) noexcept;  // Nd
inline bool IsAsciiDigit(char32_t cp) noexcept { return cp >= '0' && cp <= '9'; }
inline bool IsAsciiLetter(char32_t cp) noexcept { return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'); }
// Letter, decimal digit, "_" or "$" (cell references and names).
inline bool IsIdentifierChar(char32_t cp) noexcept {
  return cp == '_' || cp == '$' || IsLetter(cp) || IsDecimalDigit(cp);
}
// Letter, decimal digit, "." or "_" (prefixes and book references).
inline bool IsWordChar(char32_t cp) noexcept { return cp == '.' || cp == '_' || IsLetter(cp) || IsDecimalDigit(cp); }

// The code point at `pos` (U+FFFD for a broken sequence) and its byte length.
char32_t At(std::string_view s, std::size_t pos, std::size_t* length = nullptr) noexcept;
// The code point that ends just before `pos`; 0 at the start.
char32_t Before(std::string_view s, std::size_t pos) noexcept;

// A quoted run starting at `pos` (a '"' or '\''): through the matching close
// quote, a doubled quote being literal; unclosed runs go to the end. Returns
// the offset after the run.
std::size_t QuotedRunEnd(std::string_view s, std::size_t pos) noexcept;
// A "[" run starting at `pos`, through the "]" that closes it (nested pairs
// counted); unclosed runs go to the end.
std::size_t BracketRunEnd(std::string_view s, std::size_t pos) noexcept;

}  // namespace Ruvex::Excel::FormulaScan
