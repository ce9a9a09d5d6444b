#pragma once
// Helpers of the MCP server tests: a private temporary folder, a message read
// the way the server reads it, the registry's own tool schemas, and the text
// of a refusal.

#include <functional>
#include <string>
#include <string_view>

#include "Ruvex.Mcp/Protocol/MessageParser.h"

namespace Ruvex::Mcp::Testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The text parsed as the server parses a line; fails the test when it is no JSON.
ParsedMessage Parse(std::string_view text);

// The generated input schema of the registry's tool of that name.
const Json& SchemaOf(std::string_view tool);

// The message of the user-side refusal `call` ends in, or `answered` when it
// ends without one.
std::string RefusalOf(const std::function<void()>& call, std::string_view answered = "(answered)");

}  // namespace Ruvex::Mcp::Testing
