#include "Ruvex.Excel/NumericText.h"

#include <charconv>
#include <cmath>
#include <algorithm>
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
  // The sign was read above; from_chars reads the rest as it stands.
  double value = 0;
  auto [ptr, ec] = std::from_chars(t.data() + start, t.data() + t.size(), value);
  if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::string NumericText::Shortest(double value) {
  if (value == 0) return "0";
  char sci[40];
  auto [sciEnd, ec] = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific);
  // d[.ddd]e(+|-)XX: collect the significant digits and the exponent.
  char digits[24];
  int n = 0;
  const char* p = sci;
  for (; p < sciEnd && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), sciEnd, exponent);
  const int k = exponent + 1;  // value = 0.d1..dn x 10^k
  char out[64];
  int o = 0;
  if (value < 0) out[o++] = '-';
  if (k > std::max(n, 15) || k < -3) {
    out[o++] = digits[0];
    if (n > 1) {
      out[o++] = '.';
      for (int i = 1; i < n; ++i) out[o++] = digits[i];
    }
    const int e = k - 1;
    out[o++] = 'E';
    out[o++] = e < 0 ? '-' : '+';
    const int a = std::abs(e);
    if (a < 10) out[o++] = '0';
    o = static_cast<int>(std::to_chars(out + o, out + sizeof out, a).ptr - out);
  } else if (k <= 0) {
    out[o++] = '0';
    out[o++] = '.';
    for (int i = 0; i < -k; ++i) out[o++] = '0';
    for (int i = 0; i < n; ++i) out[o++] = digits[i];
  } else {
    for (int i = 0; i < std::max(n, k); ++i) {
      if (i == k) out[o++] = '.';
      out[o++] = i < n ? digits[i] : '0';
    }
  }
  return std::string(out, static_cast<std::size_t>(o));
}

std::string NumericText::Normalize(std::string_view text) {
  std::optional<double> value = Parse(text);
  return value ? Shortest(*value) : std::string(text);
}

}  // namespace Ruvex::Excel
