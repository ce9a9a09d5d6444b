/*
 * Rewrites A1 references as R1C1 text in one pass from left to right. Quoted and bracketed runs
 * are copied whole; at each token start, whole columns or rows are tried first and single cells
 * second, and what matches neither is copied unchanged. Axis writes both kinds, one letter at a
 * time, from a 0-based index and the formula cell's own index.
 */
#include "Ruvex.Excel/Formula/R1C1Normalizer.h"

#include <cstdint>

#include "Ruvex.Excel/Formula/FormulaScan.h"

namespace Ruvex::Excel {

namespace {

using namespace FormulaScan;

constexpr std::int64_t kMaxColumns = 16384;
constexpr std::int64_t kMaxRows = 1048576;

// An absolute axis prints its 1-based number and a relative one its distance from the formula
// cell, left out when zero. For a formula in A3 (row 2, column 0), B3 becomes RC[1] and $B3
// becomes RC2.
void Axis(std::string& out, char letter, std::int64_t index, bool absolute, int base) {
  out += letter;
  if (absolute) {
    out += std::to_string(index + 1);
  } else if (index != base) {
    out += '[';
    out += std::to_string(index - base);
    out += ']';
  }
}

struct Line {
  bool IsColumn = false;
  bool Absolute = false;
  std::int64_t Value = 0;  // 1-based
  std::size_t End = 0;
};

// One whole column ("$B") or whole row ("$12") starting at pos.
bool ReadLine(std::string_view s, std::size_t pos, Line& line) {
  std::size_t i = pos;
  line.Absolute = i < s.size() && s[i] == '$';
  if (line.Absolute) ++i;
  std::size_t start = i;
  if (i < s.size() && IsAsciiLetter(static_cast<unsigned char>(s[i]))) {
    std::int64_t value = 0;
    while (i < s.size() && IsAsciiLetter(static_cast<unsigned char>(s[i]))) {
      if (i - start >= 3) return false;
      char c = s[i];
      value = value * 26 + ((c | 0x20) - 'a' + 1);
      ++i;
    }
    // Letters followed by a digit, as in A1, are a cell reference, which Normalize tries after
    // this fails.
    if (i < s.size() && IsDecimalDigit(At(s, i))) return false;
    // The limit of three letters still lets ZZZ (18278) through, so the value is checked too; XFD
    // is 16384.
    if (value > kMaxColumns) return false;
    line = {true, line.Absolute, value, i};
    return true;
  }
  if (i < s.size() && IsAsciiDigit(static_cast<unsigned char>(s[i]))) {
    std::int64_t value = 0;
    while (i < s.size() && IsAsciiDigit(static_cast<unsigned char>(s[i]))) {
      if (i - start >= 7) return false;
      value = value * 10 + (s[i] - '0');
      ++i;
    }
    // Rules out numbers such as 1E5 and 2.5, whose first digits would pass for a row.
    if (i < s.size() && (IsAsciiLetter(static_cast<unsigned char>(s[i])) || s[i] == '.')) return false;
    if (value < 1 || value > kMaxRows) return false;
    line = {false, line.Absolute, value, i};
    return true;
  }
  return false;
}

// "A:C", "$2:$5" at a token start; writes the R1C1 text and returns the end.
bool TryWholeLines(std::string_view s, std::size_t pos, int row, int column, std::string& out, std::size_t& end) {
  Line first, second;
  if (!ReadLine(s, pos, first)) return false;
  if (first.End >= s.size() || s[first.End] != ':') return false;
  if (!ReadLine(s, first.End + 1, second) || second.IsColumn != first.IsColumn) return false;
  if (second.End < s.size()) {
    char32_t next = At(s, second.End);
    // In Jan:Mar!A1 both words are valid column letters (6800 and 8832), but the "!" shows that
    // they name sheets.
    if (IsIdentifierChar(next) || next == '!' || next == '(') return false;
  }
  const char letter = first.IsColumn ? 'C' : 'R';
  const int base = first.IsColumn ? column : row;
  // Nothing is written to out before this point, so a false return leaves it untouched and
  // Normalize can try the next form.
  std::string a, b;
  Axis(a, letter, first.Value - 1, first.Absolute, base);
  Axis(b, letter, second.Value - 1, second.Absolute, base);
  out += a;
  // Equal ends are written once: B:B in a formula in column B gives just C.
  if (a != b) {
    out += ':';
    out += b;
  }
  end = second.End;
  return true;
}

// ^\$?[A-Za-z]{1,3}\$?[0-9]{1,7}$
bool IsCellReference(std::string_view run, bool& columnAbsolute, std::string_view& letters, bool& rowAbsolute,
                     std::string_view& digits) {
  // The outputs count only when the result is true; a failed match can leave some of them set.
  std::size_t i = 0;
  columnAbsolute = i < run.size() && run[i] == '$';
  if (columnAbsolute) ++i;
  std::size_t start = i;
  while (i < run.size() && IsAsciiLetter(static_cast<unsigned char>(run[i]))) ++i;
  if (i - start < 1 || i - start > 3) return false;
  letters = run.substr(start, i - start);
  rowAbsolute = i < run.size() && run[i] == '$';
  if (rowAbsolute) ++i;
  start = i;
  while (i < run.size() && IsAsciiDigit(static_cast<unsigned char>(run[i]))) ++i;
  if (i - start < 1 || i - start > 7 || i != run.size()) return false;
  digits = run.substr(start, i - start);
  return true;
}

}  // namespace

std::string R1C1Normalizer::Normalize(std::string_view s, int row, int column) {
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
    // Skipping the run keeps the book index in [1]Sheet1!A1, and column names that look like
    // cells, from being rewritten.
    if (c == '[') {
      std::size_t end = BracketRunEnd(s, i);
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    std::size_t len = 1;
    const char32_t cp = At(s, i, &len);
    // A reference may not start in the middle of a token. In 1E5 the 1 is copied alone, and E5 is
    // then left as it is because a digit stands before it.
    if (!IsIdentifierChar(Before(s, i))) {
      std::size_t end = 0;
      if (TryWholeLines(s, i, row, column, out, end)) {
        i = end;
        continue;
      }
      if (cp == '$' || IsLetter(cp)) {
        std::size_t j = i;
        while (j < s.size()) {
          std::size_t k = 1;
          if (!IsIdentifierChar(At(s, j, &k))) break;
          j += k;
        }
        std::string_view run = s.substr(i, j - i);
        bool colAbs = false, rowAbs = false;
        std::string_view letters, digits;
        // LOG10( has the shape of a cell reference, so a following parenthesis marks the run as a
        // function name.
        if ((j >= s.size() || s[j] != '(') && IsCellReference(run, colAbs, letters, rowAbs, digits)) {
          std::int64_t rowNumber = 0, columnNumber = 0;
          for (char d : digits) rowNumber = rowNumber * 10 + (d - '0');
          for (char l : letters) columnNumber = columnNumber * 26 + ((l | 0x20) - 'a' + 1);
          Axis(out, 'R', rowNumber - 1, rowAbs, row);
          Axis(out, 'C', columnNumber - 1, colAbs, column);
        } else {
          out.append(run);
        }
        i = j;
        continue;
      }
    }
    out.append(s, i, len);
    i += len;
  }
  return out;
}

}  // namespace Ruvex::Excel
