#pragma once
// Finding, quitting and starting Claude Desktop. On Linux it is known by its
// process name "claude-desktop" and an executable inside a "claude-desktop"
// folder (the stand-ins for macOS's "Claude" and its "Claude.app" bundle);
// it is asked to quit with SIGTERM and, if it is still there after 5 s,
// ended with SIGKILL (both sent only to the processes found so), and started through its
// "claude-desktop" launcher on the PATH (the stand-in for "open -a Claude").

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "RuvexGui/Services/AiIntegration/ProcessTable.h"

namespace Ruvex::Gui::AiIntegration {

struct DesktopProcessProfile {
  std::string ProcessName = "claude-desktop";
  std::string ExecutableMarker = "/claude-desktop/";
  std::string Launcher = "claude-desktop";
  std::chrono::milliseconds PollInterval{250};
  // How long a quit request is given before the process is ended.
  std::chrono::milliseconds QuitGrace{std::chrono::seconds(5)};
};

struct StartCommand {
  std::string File;
  std::vector<std::string> Arguments;
};

class ClaudeDesktopProcess {
 public:
  explicit ClaudeDesktopProcess(DesktopProcessProfile profile = {}) : profile_(std::move(profile)) {}

  bool IsDesktopExecutable(const std::optional<std::string>& path) const;
  std::vector<ProcessEntry> FindRunning() const;
  bool IsRunning() const { return !FindRunning().empty(); }
  // True when Claude Desktop no longer runs at the end. Blocks the calling thread.
  bool Quit(std::chrono::milliseconds timeout) const;
  bool WaitUntilGone(std::chrono::milliseconds timeout) const;
  StartCommand FindStartCommand() const { return {profile_.Launcher, {}}; }
  // True when the launcher could be started; whether the application comes up is not checked.
  bool TryStart(std::string& error) const;

 private:
  void SignalRunning(int signal) const;

  DesktopProcessProfile profile_;
};

}  // namespace Ruvex::Gui::AiIntegration
