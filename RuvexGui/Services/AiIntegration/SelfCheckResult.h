#pragma once
// What the self-check of the MCP server found: whether the program answered
// the initialize request as ruvex-mcp, the version it gave, and otherwise a
// short fixed English description of the failure.

#include <optional>
#include <string>

namespace Ruvex::Gui::AiIntegration {

struct SelfCheckResult {
  bool Ok = false;
  std::optional<std::string> Version;
  std::string Detail;

  bool operator==(const SelfCheckResult&) const = default;
};

}  // namespace Ruvex::Gui::AiIntegration
