/*
 * Detects whether two compared books hold numbers that lie one date-system offset apart. It goes
 * through the differing cells of the compared sheets, reads both contents as numbers and stops at
 * the first pair that fits; other text and one-sided sheets are passed over.
 */
#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace Ruvex::Core::Comparison {

namespace {

// 1462 days lie between the 1900 and the 1904 date systems.
constexpr double kDateSystemShiftDays = 1462;

// A number as invariant text: blanks around it, a sign, a decimal point and
// an exponent allowed; thousands separators not.
std::optional<double> InvariantNumberOf(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // The sign is taken off by hand because from_chars accepts no leading plus.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Turns away a second sign and words such as "inf" and "nan", which from_chars would otherwise
  // read.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

bool DateSystemShift::HasShiftedDiff(const BookComparison& book) {
  for (const auto& pair : *book.SheetPairs)
    if (pair.Comparison && HasShiftedDiff(*pair.Comparison)) return true;
  return false;
}

bool DateSystemShift::HasShiftedDiff(const SheetComparison& sheet) {
  for (const auto& cells : *sheet.DiffCells) {
    const auto a = InvariantNumberOf(cells.A.Content());
    const auto b = InvariantNumberOf(cells.B.Content());
    // 44000 against 42538 fits, in either direction; the tolerance absorbs rounding when the
    // values carry a fraction.
    if (a && b && std::abs(std::abs(*a - *b) - kDateSystemShiftDays) < 0.000001) return true;
  }
  return false;
}

}  // namespace Ruvex::Core::Comparison
