#include "Ruvex.Excel/Ooxml/NumericText.h"

#include <algorithm>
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
  // The sign was read above; from_chars reads the rest as it stands.
  double value = 0;
  auto [ptr, ec] = std::from_chars(t.data() + start, t.data() + t.size(), value);
  if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

namespace {

// Writes the shortest round-trip text of a nonzero finite value to `out`
// (room for 32 characters) and returns its end.
char* WriteShortestNumber(double value, char* out) {
  char sci[40];
  char* const sciEnd = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific).ptr;
  // d[.ddd]e(+|-)XX[X]: the exponent has two or three digits.
  const char* mark = sciEnd - 4;
  if (*mark != 'e') --mark;
  // The significant digits side by side, the point moved out of the way.
  const char* digits = sci;
  int n = 1;
  if (sci[1] == '.') {
    sci[1] = sci[0];
    digits = sci + 1;
    n = static_cast<int>(mark - digits);
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  int exponent = 0;
  for (const char* p = mark + 2; p < sciEnd; ++p) exponent = exponent * 10 + (*p - '0');
  if (mark[1] == '-') exponent = -exponent;
  const int k = exponent + 1;  // value = 0.d1..dn x 10^k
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
    o = std::to_chars(o, o + 4, a).ptr;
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
  return o;
}

std::string ShortestNumberText(double value) {
  if (value == 0) return "0";
  char out[40];
  return std::string(out, WriteShortestNumber(value, out));
}

std::string_view ShortestNumberText(double value, std::string& scratch) {
  if (value == 0) return "0";
  char out[40];
  scratch.assign(out, WriteShortestNumber(value, out));
  return scratch;
}

bool IsNumberTextDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

}  // namespace

std::string NumericText::Shortest(double value) { return ShortestNumberText(value); }

std::string NumericText::Normalize(std::string_view text) {
  std::string scratch;
  return std::string(Normalize(text, scratch));
}

std::string_view NumericText::Normalize(std::string_view text, std::string& scratch) {
  // One pass over the shape nearly every stored number has: an optional minus,
  // digits, an optional point and digits. Anything else takes the general road.
  const char* const b = text.data();
  const char* const e = b + text.size();
  const char* q = b;
  if (q < e && *q == '-') ++q;
  const char* const first = q;
  while (q < e && IsNumberTextDigit(*q)) ++q;
  const char* const point = q;
  const bool hasPoint = q < e && *q == '.';
  if (hasPoint) {
    for (++q; q < e && IsNumberTextDigit(*q);) ++q;
  }
  const std::size_t integerDigits = static_cast<std::size_t>(point - first);
  const std::size_t fractionDigits = hasPoint ? static_cast<std::size_t>(q - point - 1) : 0;
  if (q != e || integerDigits + fractionDigits == 0) {
    std::optional<double> value = Parse(text);
    return value ? ShortestNumberText(*value, scratch) : text;
  }
  // Already the shortest text when it has at most 15 significant digits, no
  // redundant zero and a point position written without exponent: any decimal
  // of 15 digits or fewer reads back to a double whose shortest round-trip
  // digits are exactly its own.
  // Zeros that end a fraction ("553.60", "12.00") change no value: the text
  // without them normalises the same, most often as it stands.
  if (hasPoint && integerDigits > 0 && e[-1] == '0') {
    const char* t = e;
    while (t[-1] == '0') --t;
    if (t[-1] == '.') --t;
    return Normalize(std::string_view(b, static_cast<std::size_t>(t - b)), scratch);
  }
  bool shortest;
  if (!hasPoint) {
    shortest = integerDigits <= 15 && (*first != '0' || (integerDigits == 1 && first == b));
  } else if (fractionDigits == 0 || e[-1] == '0' || integerDigits == 0) {
    shortest = false;
  } else if (*first == '0') {
    // 0.000ddd: at most three zeros after the point.
    std::size_t zeros = 0;
    while (point[1 + zeros] == '0') ++zeros;
    shortest = integerDigits == 1 && zeros <= 3 && fractionDigits - zeros <= 15;
  } else {
    shortest = integerDigits + fractionDigits <= 15;
  }
  if (shortest) return text;
  // from_chars reads the minus itself; the form was checked above.
  double value = 0;
  auto [end, ec] = std::from_chars(b, e, value);
  if (ec != std::errc() || end != e || !std::isfinite(value)) return text;
  return ShortestNumberText(value, scratch);
}

}  // namespace Ruvex::Excel
