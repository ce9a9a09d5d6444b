#pragma once
// The default command: compares two or three workbooks, folders or folder
// trees, prints the report and the outputs, and returns the exit code.

#include <ostream>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonResult.h"
#include "ruvex/CliArgs.h"
#include "ruvex/CliContext.h"

namespace Ruvex::Cli {

class CompareCommand {
 public:
  static int Run(const CliArgs& args, const CliContext& context);

  // One line per target that is neither a file nor a folder; true when it wrote any.
  static bool ReportMissingTargets(std::ostream& err, const std::vector<std::string>& targets);
  // One line per target without a workbook extension; true when it wrote any.
  static bool ReportNonExcelFiles(std::ostream& err, const std::vector<std::string>& targets);
  // 1 for a difference (also one that may be) when --exit-code asks for it, else 0.
  static int Exit(const CliArgs& args, const Core::Comparison::TwoWayMark& mark);
  // With --exit-code: 3 for a conflict, 1 for changes without one, else 0.
  static int ExitThreeWay(const CliArgs& args, const Core::Comparison::ThreeWay::ThreeWayMark& mark);
  // Three targets, or two with --base: workbooks or folders.
  static int RunThreeWay(const CliArgs& args, const CliContext& context);
  static int RunThreeWayFolders(const CliArgs& args, const CliContext& context, const std::string& o,
                                const std::string& a, const std::string& b);
  // Where a run that writes no result folder spools what it must not keep.
  static std::string SpoolFolder();
  // For a process that ends with its one command: a workbook run then leaves
  // its comparison to the process's end instead of freeing it piece by piece
  // (main calls it; tests, which run many commands in one process, do not).
  static void LeaveResultsToExit() noexcept;
};

}  // namespace Ruvex::Cli
