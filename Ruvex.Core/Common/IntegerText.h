#pragma once
// Integer text as the workbook applications' own parsers accept it: optional
// white space around, an optional leading sign, ASCII digits, in range.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Ruvex::Core::Common {

std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept;
std::optional<std::int64_t> ParseInt64(std::string_view text) noexcept;

}  // namespace Ruvex::Core::Common
