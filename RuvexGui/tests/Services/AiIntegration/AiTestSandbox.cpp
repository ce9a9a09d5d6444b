#include "RuvexGui/tests/Services/AiIntegration/AiTestSandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Ruvex::Gui::Testing {

namespace fs = std::filesystem;

AiTestSandbox::AiTestSandbox() {
  std::string pattern = (fs::temp_directory_path() / "ruvex-ai-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  for (const auto& folder : {Bin(), Home(), ConfigHome(), root_ + "/tmp"}) fs::create_directories(folder);
  const std::map<std::string, std::string> values{{"HOME", Home()},
                                                  {"XDG_CONFIG_HOME", ConfigHome()},
                                                  {"TMPDIR", root_ + "/tmp"},
                                                  {"PATH", Bin() + ":/usr/bin:/bin"}};
  for (const auto& [name, value] : values) {
    const char* old = std::getenv(name.c_str());
    saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}

AiTestSandbox::~AiTestSandbox() {
  for (const auto& [name, value] : saved_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void AiTestSandbox::WriteScript(const std::string& path, std::string_view body) {
  WriteText(path, "#!/bin/sh\n" + std::string(body) + "\n");
  ::chmod(path.c_str(), 0755);
}

void AiTestSandbox::WriteText(const std::string& path, std::string_view text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::optional<std::string> AiTestSandbox::ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

FakeDesktopProcess::FakeDesktopProcess(const AiTestSandbox& sandbox, const std::string& name, bool ignoreTerm) {
  const std::string exe = sandbox / ("opt/claude-desktop/" + name);
  fs::create_directories(fs::path(exe).parent_path());
  fs::copy_file("/bin/bash", exe, fs::copy_options::overwrite_existing);
  // It waits on a pipe nobody writes to, inside the shell itself: a loop of
  // sleeps would fork copies of the same name and path that a look at the
  // process table can catch between their fork and exec.
  const std::string fifo = exe + ".fifo";
  if (::mkfifo(fifo.c_str(), 0600) != 0 && errno != EEXIST) throw std::runtime_error("mkfifo " + fifo);
  UseCase::ProcessStartInfo info;
  info.File = exe;
  info.Arguments = {"-c", std::string(ignoreTerm ? "trap '' TERM; " : "") + "exec 3<>'" + fifo + "'; read -r -u 3 _"};
  info.Input = info.Output = info.Error = UseCase::StreamMode::Discard;
  child_ = UseCase::ChildProcess::Start(info);
}

FakeDesktopProcess::~FakeDesktopProcess() = default;

bool FakeDesktopProcess::Ended() {
  // Its executable link vanishes early in its exit, so the quit may already see
  // it gone while the kernel has not yet made it a child that can be reaped.
  return child_->WaitForExit(UseCase::ChildProcess::Clock::now() + std::chrono::seconds(10));
}

std::string UniqueProcessName() {
  static std::atomic<int> counter{0};
  return "rvx" + std::to_string(::getpid() % 100000) + "x" + std::to_string(counter++);
}

}  // namespace Ruvex::Gui::Testing
