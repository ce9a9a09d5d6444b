#pragma once
// Proves that a file is a working ruvex-mcp before it is registered anywhere:
// starts it, sends one MCP initialize request on its standard input and waits
// a bounded time for the answer that names the server. The server is killed
// with everything it started as soon as the result is known.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "RuvexGui/Services/AiIntegration/SelfCheckResult.h"

namespace Ruvex::Gui::AiIntegration {

class McpSelfCheck {
 public:
  static constexpr std::string_view InitializeRequest =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05",)"
      R"("capabilities":{},"clientInfo":{"name":"ruvex-gui","version":"0"}}})"
      "\n";
  // How long the standard error may still take to end when the check fails.
  static constexpr std::chrono::seconds ErrorGrace{2};

  // Never throws for the failures it describes (missing file, failed start,
  // no answer, time-out, broken pipe, another server).
  static SelfCheckResult Run(const std::string& path, std::chrono::milliseconds timeout);

  // True for the answer to the request above (id 1, result.serverInfo an
  // object), with serverInfo's name and version where they are strings.
  static bool TryParseInitializeResult(std::string_view line, std::optional<std::string>& name,
                                       std::optional<std::string>& version);

  // "" for blank text, else a line feed and the trimmed text's last 600 characters.
  static std::string Tail(std::string_view text);
};

}  // namespace Ruvex::Gui::AiIntegration
