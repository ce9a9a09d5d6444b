// What the commands write when a run ends or fails: the read notices, the
// outputs section, the session record's saving, the failure line, and where
// a run's outputs and record go.
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"
#include "Ruvex.UseCase/Sessions/ResultFolderPath.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "ruvex/CliApp.h"

namespace Ruvex::Cli {

using Localization::Loc;

void CliApp::WriteReadDiagnostics(std::ostream& writer, const Excel::BookReadDiagnostics& given, bool threeWay,
                                  const DisplayPath& display) {
  // A path for which the display function has no answer stays as it is; without a display function
  // the diagnostics are used as given.
  const auto diagnostics =
      display ? given.WithDisplayPaths([&](const std::string& path) { return display(path).value_or(path); }) : given;
  for (const auto& notice : UseCase::ReadNotices::Of(diagnostics, threeWay)) writer << notice << '\n';
  if (const auto dates = UseCase::ReadNotices::DateSystemMismatch(diagnostics)) writer << *dates << '\n';
  writer.flush();
}

void CliApp::WriteOutputsSection(std::ostream& writer, std::string_view id, const std::vector<std::string>& painted,
                                 const std::optional<std::string>& report, const std::optional<std::string>& rootA,
                                 const std::optional<std::string>& rootB) {
  // Folders are listed only when both roots are given, and then they replace the list of painted
  // files. With rootA alone and one painted file, that file is listed and rootA is not shown.
  const bool roots = rootA && rootB;
  // An id alone is not worth a section: without folders, painted files or a report not even the
  // blank line is written.
  if (!roots && painted.empty() && !report) return;
  writer << '\n';
  if (!id.empty()) writer << Loc::Format("Cli.Result.ComparisonId", id) << '\n';
  if (roots) {
    writer << Loc::Get("Cli.Result.OutputFolders") << '\n' << "  A: " << *rootA << '\n' << "  B: " << *rootB << '\n';
  } else if (!painted.empty()) {
    writer << Loc::Get("Cli.Result.Output") << '\n';
    for (const auto& path : painted) writer << "  " << path << '\n';
  }
  if (report) writer << Loc::Get("Cli.Result.Report") << '\n' << "  " << *report << '\n';
}

// All three side lines appear once roots are given; a side without a folder keeps its label with
// nothing behind it.
void CliApp::WriteThreeWayRoots(std::ostream& writer, std::string_view id,
                                const std::optional<UseCase::ThreeWayPainted>& roots,
                                const std::optional<std::string>& report) {
  if (!roots && !report) return;
  writer << '\n';
  if (!id.empty()) writer << Loc::Format("Cli.Result.ComparisonId", id) << '\n';
  if (roots)
    writer << Loc::Get("Cli.Result.OutputFolders") << '\n'
           << "  O: " << roots->O.value_or("") << '\n'
           << "  A: " << roots->A.value_or("") << '\n'
           << "  B: " << roots->B.value_or("") << '\n';
  if (report) writer << Loc::Get("Cli.Result.Report") << '\n' << "  " << *report << '\n';
}

bool CliApp::SaveRecipe(const UseCase::SessionRepository& repository, Recipe recipe, std::ostream& writer) {
  // Copied first, because the recipe is moved into TrySave while the folder is still needed for
  // the message.
  const std::string folder = recipe.ResultFolder;
  return RecordSaved(writer, folder, UseCase::TwoWayRecipes::TrySave(repository, std::move(recipe)));
}

// A null failure means the record was saved. Otherwise the cause goes into one line and false is
// returned, leaving it to the caller what a lost record means for the run.
bool CliApp::RecordSaved(std::ostream& writer, const std::string& folder, const std::exception_ptr& failure) {
  if (!failure) return true;
  std::string cause;
  try {
    std::rethrow_exception(failure);
  } catch (const std::system_error& e) {
    // The code's message is the bare system reason; what() would usually put further context
    // before it. This handler must stay ahead of the std::exception one, which would catch the
    // same errors.
    cause = e.code().message();
  } catch (const std::exception& e) {
    cause = e.what();
  }
  writer << Loc::Format("Cli.Error.SessionNotSaved", folder, cause) << '\n';
  writer.flush();
  return false;
}

// Removes only folders that are empty at their turn, so the order of the list counts: for {"out",
// "out/a"} with "a" empty, "out" is still filled when looked at and only "out/a" goes. Errors are
// ignored, which leaves the folder where it is.
void CliApp::RemoveEmptyFolders(const std::vector<std::string>& folders) noexcept {
  for (const auto& folder : folders) {
    std::error_code ignored;
    if (std::filesystem::is_empty(folder, ignored) && !ignored) std::filesystem::remove(folder, ignored);
  }
}

// The failure must not be null, as rethrowing is how its type is found. The first matching handler
// wins, so the narrow types stand before the broad ones. An encrypted workbook is never reported
// from here, a user-side error only when it says so, and anything else is reported as well as
// printed.
void CliApp::WriteFailure(std::ostream& writer, const std::exception_ptr& failure, std::string_view tag) {
  try {
    std::rethrow_exception(failure);
  } catch (const Excel::EncryptedWorkbookException& encrypted) {
    writer << Loc::Format("Cli.Error.EncryptedUnsupported", encrypted.Path()) << '\n';
  } catch (const Core::Common::UserSideException& user) {
    if (user.Reportable()) UseCase::Telemetry::ErrorReporting::ReportCaught(failure, tag);
    writer << user.what() << '\n';
  } catch (const std::exception& other) {
    UseCase::Telemetry::ErrorReporting::ReportCaught(failure, tag);
    writer << Loc::Format("Cli.Error.Generic", other.what()) << '\n';
  } catch (...) {
    UseCase::Telemetry::ErrorReporting::ReportCaught(failure, tag);
    writer << Loc::Format("Cli.Error.Generic", "unknown failure") << '\n';
  }
  writer.flush();
}

// Without the option there is nothing to prepare and the answer is true. Otherwise the folder is
// made with mode 0700, access for the owner only, and a failure is printed with the path as the
// user typed it.
bool CliApp::PrepareOutputOption(const std::optional<std::string>& outputDir, std::ostream& writer) {
  if (!outputDir) return true;
  std::error_code error;
  const auto full = std::filesystem::absolute(*outputDir, error);
  if (!error && UseCase::Platform::CreateFolders(full.string(), 0700)) return true;
  writer << Loc::Format("Cli.Error.OutputFolderUnavailable", *outputDir) << '\n';
  writer.flush();
  return false;
}

// Returns the folder for the outputs first and the one for the record second. Without an output
// option they are the same. With a work folder /w/s1 and the option /out the result is /out/s1 and
// /w/s1: the last name is shared, the record stays under the work root.
std::pair<std::string, std::string> CliApp::PlanOutput(const std::string& workRoot, std::string_view id,
                                                       const std::optional<std::string>& outputDir) {
  const auto work = UseCase::ResultFolderPath::Under(workRoot, id);
  if (!outputDir) return {work, work};
  // Printed and recorded as the full path: "-o ../results" shows no ".." step.
  return {(std::filesystem::path(Core::Common::FullPath(*outputDir)) / std::filesystem::path(work).filename()).string(),
          work};
}

}  // namespace Ruvex::Cli
