/*
 * Converts 0-based cell positions to A1 text and back. Parsing splits the text where its leading
 * ASCII letters end and reads them as a base-26 number without a zero digit; writing joins the
 * same two parts. Bad input throws, except through the entry that turns a failure into false.
 */
#include "Ruvex.Core/Model/A1.h"

#include <algorithm>
#include <cstdint>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Model {

using Common::ArgumentException;
using Common::ArgumentOutOfRangeException;
using Common::FormatException;

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// ASCII is folded directly. Other characters go through UTF-8, and only the first code point of
// the upper-case text is kept.
char32_t UpperOf(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  if (cp < 0x80) return cp;
  std::string one;
  Text::AppendUtf8(one, cp);
  const std::string upper = Text::ToUpperInvariant(one);
  std::size_t pos = 0;
  return upper.empty() ? cp : Text::DecodeNext(upper, pos);
}

}  // namespace

std::string A1::ToAddress(int row, int column) {
  if (row < 0) throw ArgumentOutOfRangeException("row");
  if (column < 0) throw ArgumentOutOfRangeException("column");
  return ColumnToLetters(column) + RowToLabel(row);
}

A1::Position A1::Parse(std::string_view address) {
  if (address.empty()) throw ArgumentException("address", "The address is empty.");
  const auto letters =
      static_cast<std::size_t>(std::find_if_not(address.begin(), address.end(), IsAsciiLetter) - address.begin());
  const auto malformed = [&] { return FormatException("A1表記として不正です: " + Quoted(address)); };
  if (letters == 0 || letters == address.size()) throw malformed();
  const auto number = Common::ParseInt32(address.substr(letters));
  // Row labels start at 1, so 0 is refused too. B7 gives (6, 1).
  if (!number || *number <= 0) throw malformed();
  return {*number - 1, ColumnFromLetters(address.substr(0, letters))};
}

bool A1::TryParseAny(std::string_view address, Position& position) noexcept {
  // Everything is caught, since an exception leaving a noexcept function would end the program.
  try {
    position = Parse(address);
    return true;
  } catch (...) {
    position = {0, 0};
    return false;
  }
}

// Widened before the addition, so INT_MAX gives 2147483648 and does not overflow.
std::string A1::RowToLabel(int row) { return std::to_string(static_cast<std::int64_t>(row) + 1); }

std::string A1::ColumnToLetters(int column) {
  std::string letters;
  AppendColumnLetters(letters, column);
  return letters;
}

void A1::AppendColumnLetters(std::string& out, int column) {
  if (column < 0) throw ArgumentOutOfRangeException("column");
  char letters[8];  // "FXSHRXX" for the largest int
  int n = 0;
  // Letters come out last first: 27 gives B, then 27 / 26 - 1 = 0 gives A, then -1 stops, and the
  // reversed copy below reads AB.
  for (std::int64_t rest = column; rest >= 0; rest = rest / 26 - 1) letters[n++] = static_cast<char>('A' + rest % 26);
  while (n > 0) out += letters[--n];
}

int A1::ColumnFromLetters(std::string_view letters) {
  if (letters.empty()) throw ArgumentException("letters", "The column letters are empty.");
  std::int64_t value = 0;
  std::size_t pos = 0;
  while (pos < letters.size()) {
    const char32_t upper = UpperOf(Text::DecodeNext(letters, pos));
    if (upper < 'A' || upper > 'Z') throw FormatException("列記号として不正です: " + Quoted(letters));
    // AB gives 1, then 1 * 26 + 2 = 28, and 27 after the final subtraction.
    value = value * 26 + (upper - 'A' + 1);
    // Checked after each letter, so long input cannot overflow the 64-bit value.
    if (value > INT32_MAX) throw FormatException("列記号として桁数が多すぎます: " + Quoted(letters));
  }
  return static_cast<int>(value - 1);
}

}  // namespace Ruvex::Core::Model
