#pragma once
// The answer of "get_help": the server's version and the text of the topic.

#include <string>

namespace Ruvex::Mcp::Tools {

struct HelpResult {
  std::string version = {};
  std::string help = {};

  friend bool operator==(const HelpResult&, const HelpResult&) = default;
};

}  // namespace Ruvex::Mcp::Tools
