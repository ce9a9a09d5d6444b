#pragma once
// The one way Ruvex starts outside programs: an argument vector, never a shell;
// captured output; a time-out that kills the whole process group; and a
// detached start that leaves nothing behind to reap.

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Platform/ChildProcess.h"
#include "Ruvex.UseCase/Platform/ProcessOutcome.h"
#include "Ruvex.UseCase/Platform/ProcessStartInfo.h"

namespace Ruvex::UseCase {

class ProcessRunner {
 public:
  // After an exit or a kill, how long each stream may still take to end: a
  // descendant that keeps a pipe open must not hold the caller.
  static constexpr std::chrono::seconds StreamGrace{3};

  // Runs `file` with `arguments`, standard output and error captured, and
  // waits at most `timeout` for it to end; past that its process group is
  // killed. A start failure is an outcome, not an exception. No working
  // folder means the user's home folder.
  static ProcessOutcome Run(const std::string& file, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeout,
                            const std::optional<std::string>& workingFolder = std::nullopt);
  static std::future<ProcessOutcome> RunAsync(std::string file, std::vector<std::string> arguments,
                                              std::chrono::milliseconds timeout,
                                              std::optional<std::string> workingFolder = std::nullopt);

  // Output and error piped, input piped only when asked (else empty).
  static ProcessStartInfo RedirectedStartInfo(const std::optional<std::string>& workingFolder, bool redirectInput);
  static ProcessStartInfo BuildStartInfo(const std::string& file, const std::vector<std::string>& arguments,
                                         const std::optional<std::string>& workingFolder);

  // Starts `file` in a session of its own with its standard streams on
  // /dev/null and returns at once; the program is not our child afterwards,
  // so nothing is left to reap. False with the platform's message when it
  // cannot be started (and its error number in `errorNumber` when given).
  static bool TryStartDetached(const std::string& file, const std::vector<std::string>& arguments, std::string& error,
                               int* errorNumber = nullptr);

  static void TryKill(ChildProcess& process) noexcept { process.Kill(); }

  // For display and copying only: items holding white space (or empty) are
  // put between double quotes; nothing is escaped.
  static std::string FormatCommandLine(const std::string& file, const std::vector<std::string>& arguments);
};

}  // namespace Ruvex::UseCase
