#pragma once
// Compares one worksheet of workbook A with one of workbook B in a single
// call: reads only those two sheets, compares, paints the marked copies and
// writes the report. Two sheets of one workbook give one copy showing both.
// Synchronous: callers run it on a worker thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"

namespace Ruvex::UseCase {

struct SheetComparisonResult {
  Core::Comparison::SheetComparison::Ptr Comparison;  // its unread styles set
  std::vector<std::string> OutputPaths;
  std::string ReportPath;
  Excel::BookReadDiagnostics ReadDiagnostics = Excel::BookReadDiagnostics::Empty();
  std::vector<SheetNamePair> LowMemorySheets;

  friend bool operator==(const SheetComparisonResult&, const SheetComparisonResult&) = default;
};

class SheetComparisonRunner {
 public:
  using OptText = std::optional<std::string>;
  using SheetPtr = std::shared_ptr<const Core::Model::Sheet>;

  struct RunSettings {
    OptText PasswordA;
    OptText PasswordB;
    Core::Common::IProgress* Progress = nullptr;
    LogSink Log;
    bool ResetPaintedViews = false;
    bool ShowLegend = false;
  };

  // The two sheets, by book and name, and where and how the run writes.
  struct RunRequest {
    const std::string& SrcA;
    const std::string& SheetA;
    const std::string& SrcB;
    const std::string& SheetB;
    const Core::Comparison::ComparisonOptions& Options;
    const std::string& OutputDir;
    const Excel::PaintColors& Colors;
    const RunSettings& Settings;
  };

  // Refuses a sheet compared with itself; a missing sheet ends the run with
  // SheetNotFoundException before anything is compared.
  static SheetComparisonResult Run(const RunRequest& request);
  // Reads only the one sheet.
  static SheetPtr FindSheet(const std::string& path, const std::string& sheetName, bool byFormula,
                            const OptText& password, Excel::BookReadDiagnostics& diagnostics, bool& uses1904);
  // The first sheet of that exact name; SheetNotFoundException listing the
  // book's sheet names otherwise.
  static SheetPtr FindIn(const std::vector<SheetPtr>& sheets, const std::string& sheetName, const std::string& path,
                         const OptText& password);
};

}  // namespace Ruvex::UseCase
