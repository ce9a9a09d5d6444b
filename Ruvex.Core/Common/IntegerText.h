#pragma once
// Integer text as the workbook applications' own parsers accept it: optional
// white space around, an optional leading sign, ASCII digits, 32-bit range.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Ruvex::Core::Common {

std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept;

}  // namespace Ruvex::Core::Common
