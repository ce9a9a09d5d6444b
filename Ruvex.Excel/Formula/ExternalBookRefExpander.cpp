/*
 * Rewrites references to other workbooks into the form with the book's path. Expand resolves
 * indexes through the path list, while ToExcelStyle rearranges a path that is already in the text;
 * both leave the quoting to FormatBookSheet and SheetNameFormatter. What does not match or resolve
 * is copied unchanged.
 */
#include "Ruvex.Excel/Formula/ExternalBookRefExpander.h"

#include "Ruvex.Excel/Formula/FormulaScan.h"
#include "Ruvex.Excel/Formula/SheetNameFormatter.h"

namespace Ruvex::Excel {

namespace {

using namespace FormulaScan;

// A "[" right after a name or a closing bracket belongs to what precedes it, as in Table1[1], and
// is no book index.
bool IsReferenceStart(std::string_view s, std::size_t pos) {
  if (pos == 0) return true;
  char32_t p = Before(s, pos);
  if (IsLetter(p) || IsDecimalDigit(p)) return false;
  return p != ')' && p != '$' && p != '.' && p != ']' && p != '_';
}

// Indexes are 1-based, so [0] is refused. The limit of nine digits keeps n from overflowing. The
// result points into `paths` and is valid only as long as that is unchanged.
const std::string* Resolve(std::string_view index, const ExternalBookRefExpander::BookPaths& paths) {
  if (index.empty() || index.size() > 9) return nullptr;
  std::size_t n = 0;
  for (char c : index) {
    if (c < '0' || c > '9') return nullptr;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n < 1 || n > paths.size() || !paths[n - 1]) return nullptr;
  return &*paths[n - 1];
}

// The closing quote of the apostrophe run at pos (doubled ones do not close).
std::size_t ClosingQuote(std::string_view s, std::size_t pos) {
  for (std::size_t i = pos + 1; i < s.size(); ++i) {
    if (s[i] != '\'') continue;
    if (i + 1 < s.size() && s[i + 1] == '\'') {
      ++i;
      continue;
    }
    return i;
  }
  return std::string_view::npos;
}

// Turns each doubled apostrophe into one: It''s becomes It's.
std::string Unquote(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') ++i;
  }
  return out;
}

}  // namespace

std::string ExternalBookRefExpander::FormatBookSheet(std::string_view path, std::string_view sheet) {
  const bool quote = SheetNameFormatter::NeedsQuoting(path) || SheetNameFormatter::NeedsQuoting(sheet);
  // Either slash ends the folder. C:\dir\Book.xlsx with Sheet1 gives C:\dir\[Book.xlsx]Sheet1; a
  // bare file name has split 0 and so no folder part.
  std::size_t cut = path.find_last_of("\\/");
  std::size_t split = cut == std::string_view::npos ? 0 : cut + 1;
  std::string text =
      std::string(path.substr(0, split)) + "[" + std::string(path.substr(split)) + "]" + std::string(sheet);
  return quote ? SheetNameFormatter::Quote(text) : text;
}

std::string ExternalBookRefExpander::Expand(std::string_view s, const BookPaths& paths) {
  if (paths.empty() || s.find('[') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size() + 32);
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      std::size_t end = QuotedRunEnd(s, i);
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    if (c == '\'') {
      std::size_t close = ClosingQuote(s, i);
      // Without a closing quote the rest cannot be divided into references, so it is copied and
      // the scan ends.
      if (close == std::string_view::npos) {
        out.append(s, i);
        break;
      }
      std::string_view inside = s.substr(i + 1, close - i - 1);
      std::size_t bracket = inside.size() > 1 ? inside.find(']', 1) : std::string_view::npos;
      if (!inside.empty() && inside[0] == '[' && bracket != std::string_view::npos) {
        const std::string* path = Resolve(inside.substr(1, bracket - 1), paths);
        // FormatBookSheet expects the plain name and does its own quoting, so the doubling is
        // undone first.
        std::string sheet = Unquote(inside.substr(bracket + 1));
        if (path && !sheet.empty()) {
          out += FormatBookSheet(*path, sheet);
          i = close + 1;
          continue;
        }
      }
      out.append(s, i, close + 1 - i);
      i = close + 1;
      continue;
    }
    if (c == '[') {
      if (IsReferenceStart(s, i)) {
        std::size_t close = s.find(']', i + 1);
        const std::string* path =
            close == std::string_view::npos ? nullptr : Resolve(s.substr(i + 1, close - i - 1), paths);
        // An unresolved index leaves bang at npos, which also skips the loop below and falls
        // through to the plain copy.
        std::size_t bang = path ? s.find('!', close + 1) : std::string_view::npos;
        bool wordsOnly = bang != std::string_view::npos;
        // All characters up to the "!" must be word characters; otherwise that "!" belongs to a
        // later reference, as in [1]+Sheet2!A1.
        for (std::size_t k = close + 1; wordsOnly && k < bang;) {
          std::size_t len = 1;
          if (!IsWordChar(At(s, k, &len))) wordsOnly = false;
          k += len;
        }
        if (wordsOnly) {
          std::string_view sheet = s.substr(close + 1, bang - close - 1);
          // In [1]!Name there is no sheet, so the path stands alone, without brackets around the
          // file.
          out += sheet.empty() ? SheetNameFormatter::Format(*path) : FormatBookSheet(*path, sheet);
          // Resumes at the "!" itself, which is then copied as ordinary text.
          i = bang;
          continue;
        }
      }
      std::size_t end = BracketRunEnd(s, i);
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// Splits the text into the qualifier and a rest that starts at "!", then rebuilds the qualifier.
// Text without a qualifier of the form [book]sheet comes back unchanged.
std::string ExternalBookRefExpander::ToExcelStyle(std::string_view text, char separator) {
  std::string qualifier;
  std::size_t rest = 0;
  if (!text.empty() && text[0] == '\'') {
    std::size_t close = ClosingQuote(text, 0);
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != '!') {
      return std::string(text);
    }
    qualifier = Unquote(text.substr(1, close - 1));
    rest = close + 1;
  } else {
    std::size_t bang = text.find('!');
    if (bang == std::string_view::npos) return std::string(text);
    qualifier = std::string(text.substr(0, bang));
    rest = bang;
  }
  std::size_t close = qualifier.find(']');
  if (qualifier.empty() || qualifier[0] != '[' || close == std::string::npos) return std::string(text);
  std::string book = qualifier.substr(1, close - 1);
  // Folder separators become backslashes before formatting: C:/dir/Book.xls turns into
  // C:\dir\Book.xls, from which FormatBookSheet makes C:\dir\[Book.xls] and the sheet.
  if (separator != '\\') {
    for (char& ch : book) {
      if (ch == separator) ch = '\\';
    }
  }
  std::string sheet = qualifier.substr(close + 1);
  std::string head = sheet.empty() ? SheetNameFormatter::Format(book) : FormatBookSheet(book, sheet);
  return head + std::string(text.substr(rest));
}

}  // namespace Ruvex::Excel
