/*
 * Removes the prefixes that stored formulas carry on some functions and names. Strip first lets
 * Operators turn whole SINGLE and ANCHORARRAY calls into @ and #, which it recognises by their
 * prefix, and then drops the remaining prefixes. Both passes copy quoted runs untouched and match
 * only where a word starts.
 */
#include "Ruvex.Excel/Formula/FormulaPrefixes.h"

#include <array>

#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Excel/Formula/FormulaScan.h"

namespace Ruvex::Excel {

namespace {

using namespace FormulaScan;
using Core::Text::ContainsIgnoreAsciiCase;
using Core::Text::StartsWithIgnoreAsciiCase;

constexpr std::array<std::string_view, 5> kPrefixes = {"_xlfn.", "_xlws.", "_xludf.", "_xlpm.", "_xleta."};
constexpr std::string_view kSingle = "_xlfn.SINGLE(";
constexpr std::string_view kAnchor = "_xlfn.ANCHORARRAY(";

// Returns the length of the prefix at pos, or 0 when there is none, so callers can add it to their
// index.
std::size_t PrefixAt(std::string_view s, std::size_t pos) {
  for (std::string_view p : kPrefixes) {
    if (StartsWithIgnoreAsciiCase(s.substr(pos), p)) return p.size();
  }
  return 0;
}

// The ")" closing the "(" at `open`, skipping quoted runs; npos when none.
std::size_t ClosingParenthesis(std::string_view s, std::size_t open) {
  int depth = 0;
  // Starts on the opening parenthesis itself, which brings depth to 1; the match is where it
  // returns to 0.
  for (std::size_t i = open; i < s.size();) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      i = QuotedRunEnd(s, i);
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i;
    ++i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string FormulaPrefixes::Operators(std::string_view s) {
  if (!ContainsIgnoreAsciiCase(s, kSingle) && !ContainsIgnoreAsciiCase(s, kAnchor)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      std::size_t end = QuotedRunEnd(s, i);
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    if (!IsWordChar(Before(s, i))) {
      bool single = StartsWithIgnoreAsciiCase(s.substr(i), kSingle);
      bool anchor = !single && StartsWithIgnoreAsciiCase(s.substr(i), kAnchor);
      if (single || anchor) {
        // Both constants end in "(", so their last character is the parenthesis to match.
        std::size_t open = i + (single ? kSingle.size() : kAnchor.size()) - 1;
        std::size_t close = ClosingParenthesis(s, open);
        // A call that is never closed is copied as it stands, and Strip later removes just its
        // prefix.
        if (close != std::string_view::npos) {
          // Recursion converts nested calls: _xlfn.SINGLE(_xlfn.ANCHORARRAY(A1)) gives A1# inside
          // and @A1# in the end.
          std::string inner = Operators(s.substr(open + 1, close - open - 1));
          out += single ? "@" + inner : inner + "#";
          i = close + 1;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

std::string FormulaPrefixes::Strip(std::string_view formula) {
  if (!ContainsIgnoreAsciiCase(formula, "_xl")) return std::string(formula);
  const std::string rewritten = Operators(formula);
  // A view into `rewritten`, which must therefore outlive the loop.
  std::string_view s = rewritten;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      std::size_t end = QuotedRunEnd(s, i);
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    if (c == '_' && !IsWordChar(Before(s, i))) {
      std::size_t n = PrefixAt(s, i);
      if (n > 0) {
        // Prefixes can be stacked, so the loop goes on until none is left: _xlfn._xlws.SORT(
        // becomes SORT(.
        i += n;
        while (std::size_t more = PrefixAt(s, i)) i += more;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace Ruvex::Excel
