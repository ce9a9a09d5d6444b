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
  const char* const sciEnd =
      std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific).ptr;
  // d[.ddd]e(+|-)XX: the significant digits and the exponent.
  char digits[24];
  int n = 0;
  const char* p = sci;
  digits[n++] = *p++;
  if (*p == '.') {
    for (++p; *p != 'e'; ++p) digits[n++] = *p;
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  const bool negativeExponent = p[1] == '-';
  int exponent = 0;
  for (p += 2; p < sciEnd; ++p) exponent = exponent * 10 + (*p - '0');
  if (negativeExponent) exponent = -exponent;
  const int k = exponent + 1;  // value = 0.d1..dn x 10^k
  char out[64];
  char* o = out;
  if (value < 0) *o++ = '-';
  if (k > std::max(n, 15) || k < -3) {
    *o++ = digits[0];
    if (n > 1) {
      *o++ = '.';
      o = std::copy(digits + 1, digits + n, o);
    }
    const int e = k - 1;
    *o++ = 'E';
    *o++ = e < 0 ? '-' : '+';
    const int a = std::abs(e);
    if (a < 10) *o++ = '0';
    o = std::to_chars(o, out + sizeof out, a).ptr;
  } else if (k <= 0) {
    *o++ = '0';
    *o++ = '.';
    o = std::fill_n(o, -k, '0');
    o = std::copy(digits, digits + n, o);
  } else if (k >= n) {
    o = std::copy(digits, digits + n, o);
    o = std::fill_n(o, k - n, '0');
  } else {
    o = std::copy(digits, digits + k, o);
    *o++ = '.';
    o = std::copy(digits + k, digits + n, o);
  }
  return std::string(out, o);
}

namespace {

// Whether `t` already is the text Shortest would give: a plain decimal with at
// most 15 significant digits, no redundant zero and a point position that
// Shortest writes without exponent. Any decimal of 15 digits or fewer reads
// back to a double whose shortest round-trip digits are exactly its own, so
// such a text needs no conversion; it is what most stored numbers look like.
bool IsShortestAlready(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  if (i == t.size()) return false;
  if (t[i] == '0') {
    // 0.000ddd with at most three zeros after the point.
    if (t.size() - i < 3 || t[i + 1] != '.') return i == 0 && t.size() == 1;
    std::size_t j = i + 2, zeros = 0;
    while (j < t.size() && t[j] == '0') ++j, ++zeros;
    if (zeros > 3 || j == t.size()) return false;
    const std::size_t first = j;
    for (; j < t.size(); ++j) {
      if (t[j] < '0' || t[j] > '9') return false;
    }
    return t.back() != '0' && t.size() - first <= 15;
  }
  const std::size_t first = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const std::size_t integerDigits = i - first;
  if (integerDigits == 0) return false;
  if (i == t.size()) return integerDigits <= 15;
  if (t[i] != '.' || i + 1 == t.size()) return false;
  for (std::size_t j = i + 1; j < t.size(); ++j) {
    if (t[j] < '0' || t[j] > '9') return false;
  }
  return t.back() != '0' && t.size() - first - 1 <= 15;
}

}  // namespace

std::string NumericText::Normalize(std::string_view text) {
  if (IsShortestAlready(text)) return std::string(text);
  std::optional<double> value = Parse(text);
  return value ? Shortest(*value) : std::string(text);
}

}  // namespace Ruvex::Excel
