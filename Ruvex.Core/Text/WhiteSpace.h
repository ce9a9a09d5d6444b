#pragma once
// Unicode white space (the White_Space property: tab to carriage return,
// space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000) and trimming by it, on UTF-8 text.

#include <string_view>

namespace Ruvex::Core::Text {

bool IsWhiteSpace(char32_t cp) noexcept;

std::string_view TrimStart(std::string_view s) noexcept;
std::string_view TrimEnd(std::string_view s) noexcept;
std::string_view Trim(std::string_view s) noexcept;

}  // namespace Ruvex::Core::Text
