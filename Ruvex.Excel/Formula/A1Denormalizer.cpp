/*
 * Turns R1C1 references into A1 in one left-to-right pass, resolving relative parts against the
 * given cell. At each place where a reference may start, ToA1 tries a cell, then a whole row or
 * column, and otherwise copies the text on. The Try functions append to the output only when they
 * succeed, so a failed attempt leaves no trace and the text stays as written.
 */
#include "Ruvex.Excel/Formula/A1Denormalizer.h"

#include <climits>
#include <cstdint>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Formula/FormulaScan.h"

namespace Ruvex::Excel {

namespace {

using namespace FormulaScan;

// Value may lie off the sheet until Valid has checked it; End is the index just past the part.
struct Part {
  std::int64_t Value = 0;  // 0-based
  bool Absolute = false;
  std::size_t End = 0;
};

// The row or column part after its letter; false when it makes the reference fail.
bool ReadPart(std::string_view s, std::size_t pos, int base, Part& part) {
  // With no number the part is the formula cell's own row or column: RC at row 4, column 2 gives
  // C5.
  part = {base, false, pos};
  if (pos >= s.size()) return true;
  if (s[pos] == '[') {
    std::size_t close = s.find(']', pos + 1);
    if (close == std::string_view::npos) return false;
    std::string_view number = s.substr(pos + 1, close - pos - 1);
    std::size_t k = 0;
    bool negative = false;
    if (k < number.size() && (number[k] == '+' || number[k] == '-')) negative = number[k++] == '-';
    if (k >= number.size()) return false;
    std::int64_t value = 0;
    for (; k < number.size(); ++k) {
      if (!IsAsciiDigit(static_cast<unsigned char>(number[k]))) return false;
      value = value * 10 + (number[k] - '0');
      // Stops before value can overflow, yet lets 2^31 through because its negative is still a
      // valid int; the check after the sign settles the rest.
      if (value > (std::int64_t{1} << 31)) return false;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    // With base 9, [-3] gives 6, shown as row 7.
    part = {base + value, false, close + 1};
    return true;
  }
  if (IsAsciiDigit(static_cast<unsigned char>(s[pos]))) {
    std::size_t k = pos;
    std::int64_t value = 0;
    while (k < s.size() && IsAsciiDigit(static_cast<unsigned char>(s[k]))) {
      value = value * 10 + (s[k] - '0');
      if (value > INT_MAX) return false;
      ++k;
    }
    // Bare digits are 1-based and absolute: R5 gives 4. R0 gives -1, which Valid later turns down.
    part = {value - 1, true, k};
    return true;
  }
  return true;
}

bool Valid(std::int64_t value) { return value >= 0 && value < INT_MAX; }

std::string ColumnText(const Part& p) {
  return (p.Absolute ? "$" : "") + Core::Model::A1::ColumnToLetters(static_cast<int>(p.Value));
}
std::string RowText(const Part& p) { return (p.Absolute ? "$" : "") + std::to_string(p.Value + 1); }

// Reads the row first but writes the column first. R[-1]C2 in row 4, column 0 becomes $B4.
bool TryCell(std::string_view s, std::size_t pos, int row, int column, std::string& out, std::size_t& end) {
  Part r, c;
  if (!ReadPart(s, pos + 1, row, r)) return false;
  if (r.End >= s.size() || (s[r.End] != 'C' && s[r.End] != 'c')) return false;
  if (!ReadPart(s, r.End + 1, column, c)) return false;
  // A following identifier character or "(" means this is a longer name or a call, not a
  // reference.
  if (c.End < s.size()) {
    char32_t next = At(s, c.End);
    if (IsIdentifierChar(next) || next == '(') return false;
  }
  if (!Valid(r.Value) || !Valid(c.Value)) return false;
  out += ColumnText(c);
  out += RowText(r);
  end = c.End;
  return true;
}

bool ReadLine(std::string_view s, std::size_t pos, char letter, int base, Part& part) {
  // Adding 32 gives the lower-case ASCII letter.
  if (pos >= s.size() || (s[pos] != letter && s[pos] != letter + 32)) return false;
  if (!ReadPart(s, pos + 1, base, part) || !Valid(part.Value)) return false;
  if (part.End < s.size()) {
    char32_t next = At(s, part.End);
    if (IsIdentifierChar(next) || next == '!' || next == '(' || next == '[') return false;
  }
  return true;
}

// A1 has no form for a single line, so it is written as a range with itself: C[1] in column 0
// becomes B:B, while R1:R3 becomes $1:$3. If what follows the colon is not a line of the same
// kind, only the first is consumed.
bool TryLines(std::string_view s, std::size_t pos, int row, int column, std::string& out, std::size_t& end) {
  const char c = s[pos];
  const char letter = (c == 'R' || c == 'r') ? 'R' : (c == 'C' || c == 'c') ? 'C' : 0;
  if (!letter) return false;
  const int base = letter == 'R' ? row : column;
  Part first;
  if (!ReadLine(s, pos, letter, base, first)) return false;
  auto text = [&](const Part& p) { return letter == 'R' ? RowText(p) : ColumnText(p); };
  Part second;
  if (first.End + 1 < s.size() && s[first.End] == ':' && ReadLine(s, first.End + 1, letter, base, second)) {
    out += text(first) + ":" + text(second);
    end = second.End;
  } else {
    out += text(first) + ":" + text(first);
    end = first.End;
  }
  return true;
}

}  // namespace

std::string A1Denormalizer::ToA1(std::string_view s, int row, int column) {
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      std::size_t end = QuotedRunEnd(s, i);
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    // Keeps the tail of a longer name from being read as a reference.
    if (!IsIdentifierChar(Before(s, i))) {
      std::size_t end = 0;
      if ((c == 'R' || c == 'r') && TryCell(s, i, row, column, out, end)) {
        i = end;
        continue;
      }
      if (TryLines(s, i, row, column, out, end)) {
        i = end;
        continue;
      }
    }
    // Brackets belonging to a converted reference are already consumed here; other runs are copied
    // whole, so an R or C inside them is not converted.
    if (c == '[') {
      std::size_t end = BracketRunEnd(s, i);
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    std::size_t len = 1;
    // Fetches the character's byte length so that a multi-byte one is copied whole.
    At(s, i, &len);
    out.append(s, i, len);
    i += len;
  }
  return out;
}

}  // namespace Ruvex::Excel
