#pragma once
// The token rule of number-format codes, shared by the colour stripper and
// the revealer of hidden sections: a quoted literal runs through the next
// double quote, "\", "*" and "_" take the character after them, "[" opens a
// bracket group through the next "]", and every other character stands alone.

#include <cstddef>
#include <string_view>

namespace Ruvex::Excel::FormatCodeScan {

enum class TokenKind { Char, Literal, Escape, Bracket };

struct Token {
  TokenKind Kind;
  std::string_view Text;  // the whole token, brackets and quotes included
  bool Closed = true;     // a literal or bracket group that found its end
};

// The token starting at `pos` (pos < code.size()).
inline Token Next(std::string_view code, std::size_t pos) {
  char c = code[pos];
  auto through = [&](char end, TokenKind kind) {
    std::size_t close = code.find(end, pos + 1);
    if (close == std::string_view::npos) return Token{kind, code.substr(pos), false};
    return Token{kind, code.substr(pos, close + 1 - pos), true};
  };
  if (c == '"') return through('"', TokenKind::Literal);
  if (c == '[') return through(']', TokenKind::Bracket);
  if (c == '\\' || c == '*' || c == '_') {
    return Token{TokenKind::Escape, code.substr(pos, pos + 1 < code.size() ? 2 : 1), true};
  }
  return Token{TokenKind::Char, code.substr(pos, 1), true};
}

}  // namespace Ruvex::Excel::FormatCodeScan
