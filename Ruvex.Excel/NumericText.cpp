#include "Ruvex.Excel/NumericText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Ruvex::Excel {

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<double> NumericText::Parse(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  std::string_view t = s.substr(b, e - b);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j, ++expDigits;
    if (expDigits == 0) return std::nullopt;
    i = j;
  }
  if (i != t.size()) return std::nullopt;
  // from_chars takes no "+" in the exponent's place only; copy to a plain form.
  std::string plain(t.substr(start));
  double value = 0;
  auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::string NumericText::Shortest(double value) {
  if (value == 0) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));  // d[.ddd]e±XX
  std::size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
  const int n = static_cast<int>(digits.size());
  const int k = exponent + 1;  // value = 0.d1..dn x 10^k
  std::string out = value < 0 ? "-" : "";
  if (k > std::max(n, 15) || k < -3) {
    out += digits[0];
    if (n > 1) out += "." + digits.substr(1);
    int e = k - 1;
    out += e < 0 ? "E-" : "E+";
    std::string ed = std::to_string(std::abs(e));
    if (ed.size() < 2) ed = "0" + ed;
    return out + ed;
  }
  if (k <= 0) return out + "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
  if (k >= n) return out + digits + std::string(static_cast<std::size_t>(k - n), '0');
  return out + digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(static_cast<std::size_t>(k));
}

std::string NumericText::Normalize(std::string_view text) {
  std::optional<double> value = Parse(text);
  return value ? Shortest(*value) : std::string(text);
}

}  // namespace Ruvex::Excel
