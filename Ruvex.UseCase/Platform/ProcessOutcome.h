#pragma once
// What became of one captured run of an outside program: not started, timed
// out (its process group killed), or ended with an exit code.

#include <optional>
#include <string>

namespace Ruvex::UseCase {

struct ProcessOutcome {
  bool Started = false;
  std::optional<int> ExitCode;
  bool TimedOut = false;
  std::string StdOut;
  std::string StdErr;
  std::optional<std::string> StartError;

  static ProcessOutcome NotStarted(std::string message);

  bool Succeeded() const { return Started && !TimedOut && ExitCode == 0; }

  // One line for the user: "" on success, else the reason in the caller's
  // language ("<startFailedLabel>: <message>", the time-out text, or
  // "<exitCodeLabel>: <code>").
  std::string FailureSummary(const std::string& timeoutText, const std::string& startFailedLabel,
                             const std::string& exitCodeLabel) const;

  bool operator==(const ProcessOutcome&) const = default;
};

}  // namespace Ruvex::UseCase
