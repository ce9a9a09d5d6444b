#pragma once
// The tool that explains the server: its usage texts by topic.

#include <optional>
#include <string>

#include "Ruvex.Mcp/Registry/ToolDefinition.h"
#include "Ruvex.Mcp/Tools/HelpResult.h"

namespace Ruvex::Mcp::Tools {

class HelpTools {
 public:
  // The text of the topic (absent: the main text), topics compared exactly;
  // a UserSideException naming the topics for an unknown one.
  static HelpResult GetHelp(const std::optional<std::string>& topic);
  static ToolDefinition GetHelpTool();  // "get_help"
};

}  // namespace Ruvex::Mcp::Tools
