#pragma once
// A private world for the AI-integration tests: a temporary folder that is
// HOME, XDG_CONFIG_HOME, TMPDIR and the only PATH entry (besides the system
// folders the fake scripts need), so that no test ever reaches the real
// user's configuration or a real `claude`. Fake programs are shell scripts
// written into its bin folder.

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Platform/ChildProcess.h"

namespace Ruvex::Gui::Testing {

class AiTestSandbox {
 public:
  AiTestSandbox();
  ~AiTestSandbox();
  AiTestSandbox(const AiTestSandbox&) = delete;
  AiTestSandbox& operator=(const AiTestSandbox&) = delete;

  const std::string& Root() const { return root_; }
  std::string Bin() const { return root_ + "/bin"; }
  std::string Home() const { return root_ + "/home"; }
  std::string ConfigHome() const { return root_ + "/config"; }
  std::string operator/(std::string_view name) const { return root_ + "/" + std::string(name); }

  // Writes an executable "#!/bin/sh" script with `body` at `path`.
  static void WriteScript(const std::string& path, std::string_view body);
  static void WriteText(const std::string& path, std::string_view text);
  static std::optional<std::string> ReadText(const std::string& path);

 private:
  std::string root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// A stand-in for Claude Desktop: a copy of /bin/sh named `name` inside a
// "claude-desktop" folder of the sandbox, looping until it is killed; with
// ignoreTerm it shrugs off SIGTERM.
class FakeDesktopProcess {
 public:
  FakeDesktopProcess(const AiTestSandbox& sandbox, const std::string& name, bool ignoreTerm);
  ~FakeDesktopProcess();
  pid_t Id() const { return child_->Id(); }
  // Reaps the process when it has ended, so /proc no longer lists it.
  bool Ended();

 private:
  std::unique_ptr<UseCase::ChildProcess> child_;
};

// A process name no other test process shares (at most 15 bytes).
std::string UniqueProcessName();

}  // namespace Ruvex::Gui::Testing
