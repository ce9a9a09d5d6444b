#pragma once
// The "ruvex" entry of Claude Desktop's configuration, read from and written
// into the file's text. Only "mcpServers"."ruvex" is touched; every other
// member, other servers' entries included, keeps its place and its values'
// text; a byte-order mark at the start stays, comments do not. A string that
// is not whole UTF-8 is refused (JsonConfigError) rather than written back
// as it came. None of these touches a file.

#include <optional>
#include <string>
#include <string_view>

#include "RuvexGui/Services/AiIntegration/JsoncDocument.h"
#include "RuvexGui/Services/AiIntegration/LinkState.h"

namespace Ruvex::Gui::AiIntegration {

class DesktopConfigEditor {
 public:
  static constexpr std::string_view NotAnObject = "The root of the config file is not a JSON object.";

  // A missing or blank text is an empty configuration. Throws JsonConfigError
  // for malformed text and for a root that is not an object.
  static JsoncValue Parse(const std::optional<std::string>& text);
  static std::optional<std::string> ReadCommand(const JsoncValue& root);
  static ConfigInspection Inspect(const std::optional<std::string>& text, const std::string& expectedMcpPath);
  // The whole document re-written with the entry set to {"command": mcpPath}.
  static std::string Register(const std::optional<std::string>& text, const std::string& mcpPath);
  // The whole document re-written without the entry.
  static std::string Unregister(const std::optional<std::string>& text);
};

}  // namespace Ruvex::Gui::AiIntegration
