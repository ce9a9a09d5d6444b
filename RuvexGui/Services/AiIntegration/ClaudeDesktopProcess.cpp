#include "RuvexGui/Services/AiIntegration/ClaudeDesktopProcess.h"

#include <signal.h>

#include <thread>

#include "Ruvex.UseCase/Platform/ProcessRunner.h"

namespace Ruvex::Gui::AiIntegration {

namespace {
using Clock = std::chrono::steady_clock;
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

void ClaudeDesktopProcess::SignalRunning(int signal) const {
  // Only the processes recognised as Claude Desktop are signalled: a name
  // match alone (as pkill -x makes it) would also end an unrelated program
  // of the same name. Failures are not examined: the process list decides.
  for (const auto& entry : FindRunning()) ::kill(entry.Id, signal);
}

bool ClaudeDesktopProcess::Quit(std::chrono::milliseconds timeout) const {
  SignalRunning(SIGTERM);
  if (WaitUntilGone(profile_.QuitGrace)) return true;
  SignalRunning(SIGKILL);
  return WaitUntilGone(timeout);
}

bool ClaudeDesktopProcess::TryStart(std::string& error) const {
  const auto command = FindStartCommand();
  return UseCase::ProcessRunner::TryStartDetached(command.File, command.Arguments, error);
}

}  // namespace Ruvex::Gui::AiIntegration
