#pragma once
// Where the MCP server program lies by default: beside the desktop program
// (an installation puts both in one bin folder), else in the bin folder of
// the prefix this build installs to. A program run from a macOS translocated
// copy has no default, since nothing beside it can be trusted.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Gui::AiIntegration {

class McpExeLocator {
 public:
  using ExistsTest = std::function<bool(const std::string& path)>;

  static std::string FileName() { return "ruvex-mcp"; }

  // The bin folder of the installation prefix this build was configured with.
  static std::string InstallBinFolder();
  // The folder of the running executable.
  static std::string ProgramFolder();

  // Resolve of the program's folder with the file system's existence test.
  static std::optional<std::string> DefaultPath();
  static bool IsTranslocated(std::string_view path);
  // The first of baseFolder/ruvex-mcp and installBinFolder/ruvex-mcp that
  // passes `exists`, as a full path; none when the base is translocated.
  static std::optional<std::string> Resolve(std::string baseFolder, const ExistsTest& exists,
                                            const std::string& installBinFolder = InstallBinFolder());
};

}  // namespace Ruvex::Gui::AiIntegration
