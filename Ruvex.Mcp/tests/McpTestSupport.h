#pragma once
// Helpers of the MCP server tests: a private temporary folder, a message read
// the way the server reads it, and the registry's own tool schemas.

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

}  // namespace Ruvex::Mcp::Testing
