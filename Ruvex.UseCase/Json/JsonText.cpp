/*
 * Guards the JSON library with a nesting scan that runs before each parse. Relaxed reading first
 * rewrites the text into strict JSON and then takes the strict path, so both share one parser and
 * one limit. Syntax errors surface as nullopt or as a message, not as an exception.
 */
#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::UseCase {

namespace {

// Counts brackets outside strings without checking the grammar, which is left to the parser. A
// depth of 64 passes; the 65th open bracket returns true.
bool NestsTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > JsonMaxDepth) return true;
    } else if (c == '}' || c == ']')
      --depth;
  }
  return false;
}

// Index past the white space and comments from `i`, or npos for an unterminated comment.
std::size_t SkipBlank(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return std::string_view::npos;
      i = end + 2;
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

std::optional<std::string> StripCommentsAndTrailingCommas(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char lastSignificant = '\0';
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      // Strings are copied unchanged, so "//" or a comma inside one survives. An escape advances
      // by two, which can overshoot the end of an unterminated string; the min below brings the
      // index back.
      const std::size_t start = i++;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, text.size());
      out.append(text.substr(start, i - start));
      lastSignificant = '"';
      continue;
    }
    if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
      const std::size_t next = SkipBlank(text, i);
      if (next == std::string_view::npos) return std::nullopt;
      out += ' ';
      i = next;
      continue;
    }
    if (c == ',') {
      const std::size_t next = SkipBlank(text, i + 1);
      if (next == std::string_view::npos) return std::nullopt;
      const bool closes = next < text.size() && (text[next] == '}' || text[next] == ']');
      // "[,]" and "{,}" stay errors: only a comma after a value may trail.
      const bool afterValue = lastSignificant != '\0' && lastSignificant != '[' && lastSignificant != '{' &&
                              lastSignificant != ',' && lastSignificant != ':';
      // In [1,,] the first comma is copied because another comma follows; the second then comes
      // after a comma and is copied too, so the parser refuses the text.
      if (closes && afterValue) {
        out += ' ';
        ++i;
        continue;
      }
    }
    out += c;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') lastSignificant = c;
    ++i;
  }
  return out;
}

std::optional<Json> ParseStrictJson(std::string_view text) {
  if (NestsTooDeep(text)) return std::nullopt;
  // With exceptions turned off, a syntax error yields a discarded value, tested next.
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<Json> ParseRelaxedJson(std::string_view text) {
  const auto cleaned = StripCommentsAndTrailingCommas(text);
  if (!cleaned) return std::nullopt;
  // The limit applies to the cleaned text, so brackets inside comments do not count.
  return ParseStrictJson(*cleaned);
}

std::string JsonSyntaxError(std::string_view text) {
  if (NestsTooDeep(text)) return "the text nests deeper than " + std::to_string(JsonMaxDepth) + " levels";
  try {
    // Parses with exceptions on, because the description is in the exception; the value itself is
    // not needed.
    [[maybe_unused]] const Json parsed = Json::parse(text);
    return {};
  } catch (const Json::exception& e) {
    return e.what();
  }
}

std::string DumpJson(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Ruvex::UseCase
