/*
 * Builds the outcome of a run that never began, and words a failure by testing for no start, then
 * time-out, then success.
 */
#include "Ruvex.UseCase/Platform/ProcessOutcome.h"

#include <utility>

namespace Ruvex::UseCase {

ProcessOutcome ProcessOutcome::NotStarted(std::string message) {
  ProcessOutcome outcome;
  outcome.StartError = std::move(message);
  return outcome;
}

std::string ProcessOutcome::FailureSummary(const std::string& timeoutText, const std::string& startFailedLabel,
                                           const std::string& exitCodeLabel) const {
  if (!Started) return startFailedLabel + ": " + StartError.value_or("");
  if (TimedOut) return timeoutText;
  if (Succeeded()) return {};
  // Label "Exit" and code 2 give "Exit: 2"; without a code nothing follows the colon and space.
  return exitCodeLabel + ": " + (ExitCode ? std::to_string(*ExitCode) : std::string());
}

}  // namespace Ruvex::UseCase
