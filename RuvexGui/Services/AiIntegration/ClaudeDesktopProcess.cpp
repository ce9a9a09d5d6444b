#include "RuvexGui/Services/AiIntegration/ClaudeDesktopProcess.h"

#include <thread>

#include "Ruvex.UseCase/Platform/ProcessRunner.h"

namespace Ruvex::Gui::AiIntegration {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds QuitRequestLimit{10};
constexpr std::chrono::seconds KillLimit{5};
}  // namespace

bool ClaudeDesktopProcess::IsDesktopExecutable(const std::optional<std::string>& path) const {
  return path && !path->empty() && path->find(profile_.ExecutableMarker) != std::string::npos;
}

std::vector<ProcessEntry> ClaudeDesktopProcess::FindRunning() const {
  std::vector<ProcessEntry> running;
  for (auto& entry : ProcessTable::Named(profile_.ProcessName))
    if (IsDesktopExecutable(entry.ExecutablePath)) running.push_back(std::move(entry));
  return running;
}

bool ClaudeDesktopProcess::WaitUntilGone(std::chrono::milliseconds timeout) const {
  const auto start = Clock::now();
  while (true) {
    if (Clock::now() - start >= timeout) return !IsRunning();
    if (!IsRunning()) return true;
    std::this_thread::sleep_for(profile_.PollInterval);
  }
}

bool ClaudeDesktopProcess::Quit(std::chrono::milliseconds timeout) const {
  // Outcomes of pkill are not examined: only the process list decides.
  UseCase::ProcessRunner::Run(profile_.Pkill, {"-TERM", "-x", profile_.ProcessName}, QuitRequestLimit);
  if (WaitUntilGone(profile_.QuitGrace)) return true;
  UseCase::ProcessRunner::Run(profile_.Pkill, {"-KILL", "-x", profile_.ProcessName}, KillLimit);
  return WaitUntilGone(timeout);
}

bool ClaudeDesktopProcess::TryStart(std::string& error) const {
  const auto command = FindStartCommand();
  return UseCase::ProcessRunner::TryStartDetached(command.File, command.Arguments, error);
}

}  // namespace Ruvex::Gui::AiIntegration
