/*
 * Helpers that locate fake programs, poll for a file and ask the system about processes; IsRunning
 * relies on Linux's /proc.
 */
#include "Ruvex.UseCase/tests/ProcessTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase::Testing {

std::string FakeProgram(const std::string& name) {
  return std::string(RUVEX_SOURCE_DIR) + "/Ruvex.UseCase/tests/fakes/" + name;
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool IsRunning(pid_t pid) {
  // Only ESRCH proves the process is gone; a zombie still answers.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may itself hold spaces or parentheses, so the last one counts: in "42
  // (a) b) S 1" the state is S.
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

// With WNOHANG a living child gives 0 and a zombie its id, which also reaps it.
bool HasNoChildren() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

}  // namespace Ruvex::UseCase::Testing
