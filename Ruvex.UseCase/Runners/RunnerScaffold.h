#pragma once
// The steps every runner shares: log sections, the result lines of the
// stages of a workbook comparison, read and paint notices, and the painting
// and report steps that end a run. What read diagnostics tell of charts and
// styles is ReadFacts', dates shifted by a date-system difference Core's
// DateSystemShift, the report of an abandoned fuzzy name matching RunLog's
// FuzzyFallbacks.
// Every log step writes nothing when the run keeps no log.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintJob.h"
#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"
#include "Ruvex.Excel/Painting/Planning/PaintViewSpec.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"
#include "Ruvex.UseCase/Runners/PaintAllOutcome.h"

namespace Ruvex::UseCase {

class RunnerScaffold {
 public:
  using Diagnostics = Excel::BookReadDiagnostics;
  using OptText = std::optional<std::string>;
  // (job index, sheet the previous copy opened on) -> how this copy opens.
  using ViewChooser = std::function<std::optional<Excel::PaintViewSpec>(int, const OptText&)>;
  using PasswordLookup = std::function<OptText(const std::string& sourcePath)>;
  using SaveReport = std::function<void(const std::string& reportPath)>;

  // An empty line, then the key's text.
  static void LogSection(const LogSink& log, std::string_view textKey);
  // The heading of the Names, Macros and Queries stages.
  static std::string_view StageKey(Core::Comparison::BookComparisonStage stage);
  // "  " + each line; "  " + the empty key's text when there is none.
  static void LogLines(const LogSink& log, const std::vector<std::string>& lines, std::string_view emptyKey);
  // The result lines of a finished stage of a two-way workbook comparison.
  static void LogStage(const LogSink& log, Core::Comparison::BookComparisonStage stage,
                       const Core::Comparison::BookComparison& book);
  // The same for a three-way workbook comparison.
  static void LogStage(const LogSink& log, Core::Comparison::BookComparisonStage stage,
                       const Core::Comparison::ThreeWay::ThreeWayBookComparison& book);
  // "unit", NUL, name O, NUL, name A, NUL, name B: the log key of a sheet triple.
  static std::string UnitKey(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit);
  static void LogReadDiagnostics(const LogSink& log, const Diagnostics& diagnostics, bool threeWay);
  // The closing notices of a folder or tree run; the painted roots, when
  // given, under their own section with the painting notices after them.
  static void LogPaintedRootsAndNotices(const LogSink& log, const Diagnostics& diagnostics, bool threeWay,
                                        const std::optional<std::vector<std::string>>& paintedRoots);
  static void LogUncomparedCharts(const LogSink& log, const Diagnostics& diagnostics);

  // Paints the jobs in order; a copy that fails is left out and recorded,
  // never ending the run unless the failure is the user's own of another kind.
  static PaintAllOutcome PaintAll(const std::vector<Excel::PaintJob>& jobs, const Excel::PaintColors& colors,
                                  const PasswordLookup& passwords, const LogSink& log, const ViewChooser& chooser,
                                  const std::optional<Excel::PaintRevealSpec>& reveal, bool showLegend);
  // The report's path in a result folder, named after the folder.
  static std::string ReportPath(const std::string& outputDir);
  // Names the report after the result folder, has `save` write it, and
  // closes the log with the comparison ID. Returns the report's path.
  static std::string WriteReport(const std::string& outputDir, const SaveReport& save,
                                 Core::Common::IProgress* progress, const LogSink& log);
  // The reveal of painted copies: tidied copies show what was hidden.
  static const Excel::PaintRevealSpec& RevealOf(bool resetPaintedViews);
};

}  // namespace Ruvex::UseCase
