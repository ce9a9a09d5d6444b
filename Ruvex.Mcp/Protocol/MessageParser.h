#pragma once
// Reads one line of the protocol stream as a JSON document. Invalid UTF-8 is
// replaced by U+FFFD rather than refused, nesting deeper than a fixed limit is
// refused (so hostile text cannot exhaust the stack of any reader after us),
// and the written form of every non-integer number is kept (NumberTexts).

#include <string>
#include <string_view>
#include <variant>

#include "Ruvex.Mcp/Protocol/NumberTexts.h"

namespace Ruvex::Mcp {

struct ParsedMessage {
  Json Document;
  NumberTexts Numbers;
};

struct MessageParseError {
  std::string Reason;  // for the log and the error response; never quotes the text
};

class MessageParser {
 public:
  static constexpr int MaxDepth = 64;

  static std::variant<ParsedMessage, MessageParseError> Parse(std::string_view line);
};

}  // namespace Ruvex::Mcp
