#pragma once
// Whether a registered command is this program's MCP executable. Shared by
// the Claude Code and the Claude Desktop registrations.

#include <optional>
#include <string>
#include <string_view>

#include "RuvexGui/Services/AiIntegration/LinkState.h"

namespace Ruvex::Gui::AiIntegration {

class McpRegistration {
 public:
  // Blank: NotLinked; else LinkedHere or LinkedElsewhere, the command kept as given.
  static ConfigInspection Classify(const std::optional<std::string>& command, const std::string& expected);
  // Both trimmed, unquoted, made full and stripped of trailing slashes, then
  // compared under the path-case rule. Symbolic links are not followed.
  static bool PathsEqual(std::string_view a, std::string_view b);
  static std::string Normalize(std::string_view path);
};

}  // namespace Ruvex::Gui::AiIntegration
