/*
 * Turns the row, column and range texts of tool arguments into numbers and spans. The helpers
 * report bad text with an empty optional, and the public parsers turn that into a
 * UserSideException that quotes the input and shows valid examples. The bases differ: ParseRange
 * and ParseIntList keep the 1-based row numbers the user typed, while the row and column forms of
 * ParseCellRange become 0-based spans with both ends included.
 */
#include <algorithm>
#include <limits>

#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Mcp/Tools/DetailTexts.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"

namespace Ruvex::Mcp::Tools {

namespace {

using Core::Common::ParseInt32;
using Core::Common::UserSideException;
// Stands for "to the end" in a span that names only rows or only columns. Code that adds 1 to a
// span's end, for instance to get its length, would overflow on this value.
constexpr int kOpenEnd = std::numeric_limits<int>::max();

bool IsBlankText(std::string_view text) { return Core::Text::Trim(text).empty(); }

bool IsAsciiLetters(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// The 0-based column of letters in either case; none when they name no column.
std::optional<int> ColumnOf(std::string_view letters) {
  // Digits, signs and empty text are turned away first, so ColumnFromLetters is given ASCII
  // letters only.
  if (!IsAsciiLetters(letters)) return std::nullopt;
  try {
    return Core::Model::A1::ColumnFromLetters(letters);
  } catch (const std::exception&) {
    return std::nullopt;  // too many letters for a column
  }
}

// Upper-casing first lets "b5" be read as B5.
std::optional<Core::Model::A1::Position> AddressOf(std::string_view text) {
  Core::Model::A1::Position position;
  if (!Core::Model::A1::TryParse(Core::Text::ToUpperInvariant(text), position)) return std::nullopt;
  return position;
}

SessionTools::Span Ordered(int x, int y) { return {std::min(x, y), std::max(x, y)}; }

// at has to be the index of a one-character separator in text. When the separator is the last
// character, the second part is empty, and CellRangeOf rejects that.
std::pair<std::string_view, std::string_view> SplitAt(std::string_view text, std::size_t at) {
  return {Core::Text::Trim(text.substr(0, at)), Core::Text::Trim(text.substr(at + 1))};
}

// The forms are tried in a fixed order: colon, dash, whole number, letters, single cell. A text
// containing a colon or a dash is settled in that branch and never falls through to the later
// ones.
std::optional<SessionTools::CellRange> CellRangeOf(std::string_view text) {
  using Range = SessionTools::CellRange;
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    const auto [first, second] = SplitAt(text, colon);
    const auto from = AddressOf(first), to = AddressOf(second);
    if (first.empty() || second.empty() || !from || !to) return std::nullopt;
    // Corners may come in any order, because each axis is sorted by itself.
    return Range{Ordered(from->first, to->first), Ordered(from->second, to->second)};
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    const auto [first, second] = SplitAt(text, dash);
    if (first.empty() || second.empty()) return std::nullopt;
    // The first character decides between rows and columns, so "140-C" fails as a row range.
    // "140-160" becomes rows 139 to 159 across all columns. Rows given backwards are rejected,
    // whereas "F-C" below is reordered to columns 2 to 5.
    if (first.front() >= '0' && first.front() <= '9') {
      const auto from = ParseInt32(first), to = ParseInt32(second);
      if (!from || !to || *from < 1 || *to < *from) return std::nullopt;
      return Range{{*from - 1, *to - 1}, {0, kOpenEnd}};
    }
    const auto from = ColumnOf(first), to = ColumnOf(second);
    if (!from || !to) return std::nullopt;
    return Range{{0, kOpenEnd}, Ordered(*from, *to)};
  }
  if (const auto row = ParseInt32(text)) {
    // Row numbers start at 1, and 0 would become -1 after the shift to 0-based. "150" gives the
    // span 149 to 149.
    if (*row < 1) return std::nullopt;
    return Range{{*row - 1, *row - 1}, {0, kOpenEnd}};
  }
  if (IsAsciiLetters(text)) {
    const auto column = ColumnOf(text);
    if (!column) return std::nullopt;
    return Range{{0, kOpenEnd}, {*column, *column}};
  }
  const auto cell = AddressOf(text);
  if (text.empty() || !cell) return std::nullopt;
  return Range{{cell->first, cell->first}, {cell->second, cell->second}};
}

}  // namespace

// Blank or absent text means no restriction, not an error. "150-200" gives 150 and 200, and "7"
// gives 7 and 7.
std::optional<SessionTools::Span> SessionTools::ParseRange(const std::optional<std::string>& rows) {
  if (!rows || IsBlankText(*rows)) return std::nullopt;
  const std::string_view text = *rows;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    const auto from = ParseInt32(text.substr(0, dash)), to = ParseInt32(text.substr(dash + 1));
    // A dash form that fails this test, such as "200-150", does not return and ends in the shared
    // throw below.
    if (from && to && *from >= 1 && *to >= *from) return Span{*from, *to};
  } else if (const auto row = ParseInt32(text); row && *row >= 1) {
    return Span{*row, *row};
  }
  throw UserSideException("行範囲 '" + *rows + "' が不正です（1 以上の行番号で、小さい方から。例 \"150-200\"）。");
}

// Order and repeats are kept as typed, and one bad piece rejects the whole list.
std::vector<int> SessionTools::ParseIntList(const std::string& text) {
  std::vector<int> numbers;
  for (const std::string& piece : DetailTexts::Pieces(text, ',')) {
    const auto number = ParseInt32(piece);
    if (!number || *number < 1)
      throw UserSideException("行番号 '" + piece + "' が不正です（1 以上の整数をカンマ区切りで。例 \"5,100\"）。");
    numbers.push_back(*number);
  }
  return numbers;
}

std::vector<std::string> SessionTools::ParseLetterList(const std::string& text) {
  std::vector<std::string> letters;
  for (const std::string& piece : DetailTexts::Pieces(text, ',')) {
    // ColumnOf serves only as a check. The piece itself is returned in the case it was typed, so a
    // caller that compares letters has to fold them.
    if (!ColumnOf(piece)) throw UserSideException("列記号 '" + piece + "' が不正です（カンマ区切りで。例 \"C,E\"）。");
    letters.push_back(piece);
  }
  return letters;
}

// Outer white space is dropped before parsing, while the error quotes the range exactly as it was
// passed.
SessionTools::CellRange SessionTools::ParseCellRange(const std::string& range) {
  if (const auto parsed = CellRangeOf(Core::Text::Trim(range))) return *parsed;
  throw UserSideException("range '" + range +
                          "' が不正です（例: \"A140:I160\" / \"B5\" / \"140-160\" / \"150\" / \"C\" / \"C-F\"）。");
}

}  // namespace Ruvex::Mcp::Tools
