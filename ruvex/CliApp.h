#pragma once
// The spine of ruvex: the dispatcher with its window-arranging child mode,
// and the operations the commands share (notices, output sections, failure
// text, the output folder plan, starting the arranging child, the version).

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallbackEvent.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"
#include "Ruvex.UseCase/Sessions/ContainerSnapshot.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"
#include "Ruvex.UseCase/Sessions/TwoWayRecipes.h"
#include "ruvex/CliArgs.h"
#include "ruvex/CliContext.h"

namespace Ruvex::Cli {

// What a caller of CliApp::Run may fix instead of the defaults (tests do).
struct CliRunOverrides {
  // Given: used for every opening, and nothing is arranged.
  UseCase::OutputOpener::OpenFile OpenFile;
  std::optional<std::string> WorkRoot;
  std::optional<std::string> Language;
  std::optional<bool> ArrangeSideBySide;
  std::optional<bool> TidyPaintedBooks;
  std::optional<bool> ShowPaintedSheets;
  std::optional<bool> ShowResultReport;
  std::optional<bool> ShowLegend;
};

class CliApp {
 public:
  using DisplayPath = std::function<std::optional<std::string>(const std::string& path)>;

  // The exit code: 0 success, 1 differences, 2 usage/input/run failure, 3 conflicts.
  static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const CliRunOverrides& overrides = {});

  // "major.minor.build" of this program.
  static std::string Version();

  [[nodiscard]] static Core::Common::RunBinding ObserveLowMemory(const CliArgs& args, std::ostream& writer,
                                                                 DisplayPath display = {});
  static std::string LowMemoryPairLabel(const Core::Comparison::LowMemoryFallbackEvent& event,
                                        const DisplayPath& display = {});

  // The read, compare and paint notices, one line each, then a date-system
  // notice; books are named as `display` shows their paths when it is given.
  static void WriteReadDiagnostics(std::ostream& writer, const Excel::BookReadDiagnostics& diagnostics, bool threeWay,
                                   const DisplayPath& display = {});

  // An empty `id` leaves out the ID line: a run whose record was not saved
  // has no ID to open it by.
  static void WriteOutputsSection(std::ostream& writer, std::string_view id, const std::vector<std::string>& painted,
                                  const std::optional<std::string>& report, const std::optional<std::string>& rootA,
                                  const std::optional<std::string>& rootB);

  using Recipe = UseCase::TwoWayRecipes::Recipe;
  // The three output root folders of a three-way folder run and the report.
  static void WriteThreeWayRoots(std::ostream& writer, std::string_view id,
                                 const std::optional<UseCase::ThreeWayPainted>& roots,
                                 const std::optional<std::string>& report);

  // Writes the run's session record into its result folder; false when a
  // file-system failure left no record, after telling `writer` so.
  static bool SaveRecipe(const UseCase::SessionRepository& repository, Recipe recipe, std::ostream& writer);
  // True when `failure` (of saving the record into `folder`) is none; else
  // one line on `writer` naming the folder and the system's message.
  static bool RecordSaved(std::ostream& writer, const std::string& folder, const std::exception_ptr& failure);
  // Removes each folder that is left empty (a result folder that received
  // nothing); a folder that holds anything, or that is gone, stays as it is.
  static void RemoveEmptyFolders(const std::vector<std::string>& folders) noexcept;

  // One line on `writer`; reports the failure under `tag` unless it is the user's.
  static void WriteFailure(std::ostream& writer, const std::exception_ptr& failure, std::string_view tag);

  // Creates the output folder when one was given; false after writing why it cannot be made.
  static bool PrepareOutputOption(const std::optional<std::string>& outputDir, std::ostream& writer);
  // (outputs folder, session folder) of a run: both the result folder under the
  // work root, unless outputs go under the output option's folder.
  static std::pair<std::string, std::string> PlanOutput(const std::string& workRoot, std::string_view id,
                                                        const std::optional<std::string>& outputDir);

  static void SpawnArrangeWindows(const std::string& pathA, const std::optional<std::string>& pathB,
                                  const std::optional<std::string>& report);
  static void SpawnArrangeThreeWay(const std::optional<std::string>& pathA, const std::optional<std::string>& pathO,
                                   const std::optional<std::string>& pathB, const std::optional<std::string>& report);

  static std::optional<std::string> OrNull(const std::string& word);
  // Starts this program detached with "--arrange-windows" and the words; false when it cannot.
  static bool StartArrangeChild(const std::vector<std::string>& words);

  // Where the child starts from; tests replace it. Returns none when unknown.
  static std::function<std::optional<std::string>()>& ExecutablePathSource();
  // How an output is opened when the child cannot start; tests replace it.
  static std::function<void(const std::string&)>& FallbackOpener();
};

}  // namespace Ruvex::Cli
