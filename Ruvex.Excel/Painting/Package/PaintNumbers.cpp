/*
 * Converts attribute text to numbers and back without regard to locale. Parsing reports bad input
 * as an empty result and does not throw.
 */
#include "Ruvex.Excel/Painting/Package/PaintNumbers.h"

#include <charconv>
#include <cmath>

#include "Ruvex.Core/Common/IntegerText.h"

namespace Ruvex::Excel::PaintNumbers {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::optional<int> ParseInt(std::string_view text) noexcept {
  auto v = Core::Common::ParseInt32(text);
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

// A null pointer stands for an absent attribute and gives no value, just like unreadable text.
std::optional<int> ParseInt(const std::string* text) noexcept {
  return text ? ParseInt(std::string_view(*text)) : std::nullopt;
}

std::optional<double> ParseDouble(std::string_view text) noexcept {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars takes a minus sign of its own, so without this test "--5" would be read as -5 and
  // negated to 5.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  double value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The whole text must be used up, so "1.5x" fails. "inf" and "nan" parse but are rejected as not
  // finite.
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> ParseDouble(const std::string* text) noexcept {
  return text ? ParseDouble(std::string_view(*text)) : std::nullopt;
}

std::string Format(double value) {
  char buffer[64];
  auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, p) : std::to_string(value);
}

}  // namespace Ruvex::Excel::PaintNumbers
