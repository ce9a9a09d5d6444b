/*
 * Trims white space, reads one optional sign and accumulates digits with an overflow check before
 * each step. The 32-bit form narrows the 64-bit result.
 */
#include "Ruvex.Core/Common/IntegerText.h"

namespace Ruvex::Core::Common {

namespace {
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::optional<std::int64_t> ParseInt64(std::string_view text) noexcept {
  std::size_t i = 0, end = text.size();
  while (i < end && IsWhite(text[i])) ++i;
  while (end > i && IsWhite(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Empty, blank and sign-only texts end here.
  if (i == end) return std::nullopt;
  // Accumulated as a negative number, whose range is one larger.
  std::int64_t value = 0;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Division truncates toward zero: at -922337203685477580 a digit 8 still fits and gives
    // INT64_MIN, while 9 is refused.
    if (value < (INT64_MIN + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // INT64_MIN has no positive counterpart, so negating it would overflow.
    if (value == INT64_MIN) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept {
  const auto value = ParseInt64(text);
  if (!value || *value > INT32_MAX || *value < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

}  // namespace Ruvex::Core::Common
