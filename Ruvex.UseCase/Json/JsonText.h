#pragma once
// Reading JSON text for the application services: strict, or relaxed the way
// hand-edited files need (comments and trailing commas), always with a nesting
// limit so that hostile text cannot exhaust the stack.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Ruvex::UseCase {

using Json = nlohmann::ordered_json;

inline constexpr int JsonMaxDepth = 64;

// nullopt on any syntax error or when arrays and objects nest deeper than JsonMaxDepth.
std::optional<Json> ParseStrictJson(std::string_view text);
// Also skips "//" and "/* */" comments and allows one trailing comma in an object or array.
std::optional<Json> ParseRelaxedJson(std::string_view text);
// The text with comments and trailing commas removed; nullopt for an unterminated comment.
std::optional<std::string> StripCommentsAndTrailingCommas(std::string_view text);

// A parse error's description for a message; empty when the text parses.
std::string JsonSyntaxError(std::string_view text);

// Compact or indented text; invalid UTF-8 in strings becomes U+FFFD instead of failing.
std::string DumpJson(const Json& value, int indent = -1);

}  // namespace Ruvex::UseCase
