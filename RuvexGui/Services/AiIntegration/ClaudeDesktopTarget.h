#pragma once
// Claude Desktop's configuration file on disk: where it lies, a dated backup
// copy that is never overwritten or deleted, and a write that readers see
// either whole or not at all. On Linux the file lies in the XDG configuration
// folder, where the Linux builds of Claude Desktop keep it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Gui::AiIntegration {

class ClaudeDesktopTarget {
 public:
  // $XDG_CONFIG_HOME (or ~/.config) / "Claude" / "claude_desktop_config.json".
  static std::string DefaultConfigPath();
  // path + ".bak-yyyyMMdd-HHmmss" in local time, then "-2", "-3", ... while
  // taken; none when there is no file. Throws std::filesystem::filesystem_error.
  static std::optional<std::string> Backup(const std::string& configPath);
  static std::optional<std::string> Backup(const std::string& configPath, std::chrono::system_clock::time_point now);
  // Through path + ".tmp-<32 hex digits>" and a rename; the folder is created
  // when missing. The file keeps the permissions of the one it replaces (0600
  // when new). A path that is a symbolic link is written through it: the
  // temporary file and the rename go to the file it leads to, and the link
  // stays (many people keep their configuration in a dotfiles folder).
  // Throws std::system_error; nothing is left behind on failure.
  static void WriteAtomic(const std::string& configPath, std::string_view text);
  // The file a chain of symbolic links leads to (the path itself when it is
  // no link); the last link's target need not exist. Throws std::system_error
  // for a chain that does not end (ELOOP).
  static std::string ResolveLinks(const std::string& path);
};

}  // namespace Ruvex::Gui::AiIntegration
