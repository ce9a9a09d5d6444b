#pragma once
// Compares a base workbook O with two workbooks A and B derived from it in
// one call: refuses a book compared with itself, reads the three books, lets
// the three-way comparator compose O against A and O against B, paints three
// marked copies into the result folder and writes the report. Without a
// result folder it only compares. Synchronous: callers run it on a worker
// thread. Also the painting-and-report step that the sheet runner shares.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayRunRequest.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayRunSettings.h"
#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"

namespace Ruvex::UseCase {

struct ThreeWayBookComparisonResult {
  Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr Comparison;
  Excel::BookReadDiagnostics ReadDiagnostics = Excel::BookReadDiagnostics::Empty();
  std::vector<std::string> OutputPaths;  // O, A, B as written; empty when only compared
  std::optional<std::string> ReportPath;
  ThreeWayPainted Painted;

  friend bool operator==(const ThreeWayBookComparisonResult&, const ThreeWayBookComparisonResult&) = default;
};

// The three sources of a three-way run and their passwords, in the order O, A, B.
struct ThreeWaySources {
  std::string O;
  std::string A;
  std::string B;
  std::vector<std::pair<std::string, std::optional<std::string>>> Passwords;
};

class ThreeWayBookComparisonRunner {
 public:
  using OptText = std::optional<std::string>;
  using Settings = ThreeWayRunSettings;

  struct Outputs {
    std::vector<std::string> OutputPaths;
    ThreeWayPainted Painted;
    std::string ReportPath;
    Excel::BookReadDiagnostics Diagnostics = Excel::BookReadDiagnostics::Empty();
  };

  // The request's O, A and B are workbooks. Throws ArgumentNullException
  // naming "srcO", "srcA", "srcB" for an empty path; read failures propagate
  // and nothing is written.
  static ThreeWayBookComparisonResult Run(const ThreeWayRunRequest& request, const Settings& settings);
  // Paints O, A and B into `outputDir` (a result folder) and writes the report there.
  static Outputs WriteOutputs(const Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr& comparison,
                              const ThreeWaySources& sources, const std::string& outputDir,
                              const ThreeWayRunSettings& settings, const Excel::BookReadDiagnostics& diagnostics);
  // "O: path", "A: path", "B: path", each followed by "  [sheet]" when sheets are given.
  static void LogPaths(const LogSink& log, const ThreeWaySources& sources,
                       const std::optional<std::array<std::string, 3>>& sheets);
  // The password the run was given for `path`; none when no pair names it.
  static OptText PasswordOf(const ThreeWaySources& sources, const std::string& path);
};

}  // namespace Ruvex::UseCase
