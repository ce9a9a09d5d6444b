/*
 * Shortens stored table references to the form shown to the user. ToDisplay scans the text,
 * copying quoted runs whole, and treats a name directly followed by a closed bracket as a table
 * reference. It looks the name up in the tables to learn whether the formula cell lies inside that
 * table, and Rewrite then picks the short form and decides whether the table name can go.
 */
#include "Ruvex.Excel/Formula/StructuredReferences.h"

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Formula/FormulaScan.h"

namespace Ruvex::Excel {

namespace {

using namespace FormulaScan;

bool IsNameChar(char32_t cp) { return cp == '.' || cp == '\\' || cp == '_' || IsLetter(cp) || IsDecimalDigit(cp); }
bool IsNameStart(char32_t cp) { return cp == '\\' || cp == '_' || IsLetter(cp); }

// The "]" closing the "[" at `open` (an apostrophe escapes the next
// character); npos when the text ends first.
std::size_t Closing(std::string_view s, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'') {
      ++i;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Comparing with the last position tells [Price], one item, from [A],[B], whose first bracket
// closes earlier.
bool IsSingleItem(std::string_view s) { return !s.empty() && s[0] == '[' && Closing(s, 0) == s.size() - 1; }

// Columns that fail this test keep their own brackets after the "@": Price gives [@Price], but
// Unit Price gives [@[Unit Price]].
bool IsPlainColumn(std::string_view column) {
  for (std::size_t i = 0; i < column.size();) {
    std::size_t len = 1;
    char32_t cp = At(column, i, &len);
    if (!(IsLetter(cp) || IsDecimalDigit(cp) || cp == '|')) return false;
    i += len;
  }
  return true;
}

std::string Rewrite(std::string_view name, std::string_view inner, bool inside) {
  const std::string table(name);
  if (inner.empty()) return table;
  if (inner == "#This Row") return table + "[@]";
  // Only the forms that use lead lose the table name inside the table; the others print table in
  // either case.
  const std::string lead = inside ? "" : table;
  constexpr std::string_view kThisRow = "[#This Row],";
  if (inner.substr(0, kThisRow.size()) == kThisRow) {
    std::string_view rest = inner.substr(kThisRow.size());
    if (IsSingleItem(rest)) {
      std::string_view column = rest.substr(1, rest.size() - 2);
      return IsPlainColumn(column) ? lead + "[@" + std::string(column) + "]"
                                   : lead + "[@[" + std::string(column) + "]]";
    }
    // What follows isn't one column, as in [A]:[B], so the table name stays even inside:
    // Table1[@[A]:[B]].
    return table + "[@" + std::string(rest) + "]";
  }
  if (inner[0] == '#' || inner[0] == '[') {
    bool single = IsSingleItem(inner);
    // Special items such as #Headers, and lists such as [#Totals],[Price], keep the table name. A
    // single bracketed column falls through to the short form.
    if (!single || (inner.size() > 1 && inner[1] == '#')) return table + "[" + std::string(inner) + "]";
  }
  return lead + "[" + std::string(inner) + "]";
}

}  // namespace

std::string StructuredReferences::ToDisplay(std::string_view s, const std::vector<TableRange>& tables,
                                            std::string_view sheetPart, int row, int column) {
  if (s.find('[') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      std::size_t end = QuotedRunEnd(s, i);
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    std::size_t len = 1;
    const char32_t cp = At(s, i, &len);
    if (IsNameStart(cp) && (i == 0 || !IsNameChar(Before(s, i)))) {
      std::size_t j = i;
      while (j < s.size()) {
        std::size_t k = 1;
        if (!IsNameChar(At(s, j, &k))) break;
        j += k;
      }
      std::string_view run = s.substr(i, j - i);
      // With no bracket, or one that never closes, the name is copied alone and the scan goes on
      // behind it.
      std::size_t close = j < s.size() && s[j] == '[' ? Closing(s, j) : std::string_view::npos;
      if (close != std::string_view::npos) {
        bool inside = false;
        // A name after "!" is qualified, and dropping it would leave the qualifier with nothing to
        // qualify, so inside stays false.
        if (Before(s, i) != '!') {
          for (const TableRange& t : tables) {
            if (Core::Text::EqualsOrdinalIgnoreCase(t.Name, run)) {
              inside = t.Contains(sheetPart, row, column);
              break;
            }
          }
        }
        out += Rewrite(run, s.substr(j + 1, close - j - 1), inside);
        i = close + 1;
        continue;
      }
      out.append(run);
      i = j;
      continue;
    }
    out.append(s, i, len);
    i += len;
  }
  return out;
}

}  // namespace Ruvex::Excel
