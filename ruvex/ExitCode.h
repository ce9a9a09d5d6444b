#pragma once
// The exit codes of `ruvex`, as scripts and Git see them. An unscoped enum so
// that the commands return them as plain ints (what `main` hands on).

namespace Ruvex::Cli {

enum ExitCode : int {
  // Finished; with --exit-code, also: no differences.
  Success = 0,
  // Differences found (only with --exit-code).
  Differences = 1,
  // A usage or input error, or a failed run.
  UsageOrInputError = 2,
  // Conflicts found in a three-way comparison (only with --exit-code).
  Conflicts = 3,
};

}  // namespace Ruvex::Cli
