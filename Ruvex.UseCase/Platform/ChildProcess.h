#pragma once
// One started outside program, in a process group of its own so that a kill
// reaches everything it started. Its piped output is read with poll, both
// streams at once, so a child that fills one pipe never stalls on the other.
// Destroying the object ends the group if it still runs and reaps the child.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "Ruvex.UseCase/Platform/ProcessStartInfo.h"

namespace Ruvex::UseCase {

// The program could not be started; what() is the platform's reason.
class ProcessStartError : public std::system_error {
 public:
  ProcessStartError(int error, const std::string& message)
      : std::system_error(error, std::generic_category(), message) {}
};

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Captured text beyond this many bytes per stream is read and dropped.
  static constexpr std::size_t MaxCapturedBytes = 64u << 20;

  // Throws ProcessStartError.
  static std::unique_ptr<ChildProcess> Start(const ProcessStartInfo& info);

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t Id() const { return pid_; }

  // Writes all of `data` to the child's input, reading its output meanwhile.
  // False when the deadline passed first; throws std::system_error when the
  // input is closed (for example because the child has ended).
  bool WriteInput(std::string_view data, Clock::time_point deadline);
  void CloseInput();

  enum class LineRead { Line, EndOfStream, TimedOut };
  // The next line of standard output without its line end.
  LineRead ReadOutputLine(std::string& line, Clock::time_point deadline);

  // True once the child has ended (and was reaped) before the deadline.
  bool WaitForExit(Clock::time_point deadline);
  // True once standard output (or error) reached its end before the deadline.
  bool DrainOutput(Clock::time_point deadline);
  bool DrainError(Clock::time_point deadline);

  // Everything read so far, decoded as UTF-8 (invalid bytes become U+FFFD).
  std::string TakeOutput();
  std::string TakeError();

  bool HasExited() const { return exitCode_.has_value(); }
  // Exit status of a child that ended: its code, or 128 + signal number.
  std::optional<int> ExitCode() const { return exitCode_; }

  // Kills the child's whole process group; failures are ignored.
  void Kill() noexcept;

 private:
  ChildProcess() = default;

  template <class Done>
  bool Pump(Clock::time_point deadline, Done done, int extraFd = -1, short extraEvents = 0);
  void ReadInto(int& fd, std::string& buffer);
  void TryReap(bool block);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
  int pidfd_ = -1;
  std::string outputText_;
  std::string errorText_;
  std::optional<int> exitCode_;
};

}  // namespace Ruvex::UseCase
