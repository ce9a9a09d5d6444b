/*
 * Turns a command line into one run: it fixes the work root and the text language, parses the
 * words, answers help and version itself and passes everything else to the git, open or compare
 * command, whose exit code it returns. The commands get their streams, file openers and output
 * settings through one context. The other methods serve those commands: they print notices,
 * outputs and failures, save records and plan folders. Outputs can be arranged by a detached
 * child, which is this program again with a special argument line. The methods that build that
 * line, the check that recognises it and the code that unpacks it must agree word for word.
 */
#include "ruvex/CliApp.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/ResultFolder.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Platform/OsInfo.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"
#include "Ruvex.UseCase/Sessions/RecipeWriter.h"
#include "Ruvex.UseCase/Sessions/ResultFolderPath.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/AppLocaleResolver.h"
#include "Ruvex.UseCase/Settings/PaintedOutputSettings.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "Ruvex.UseCase/Windows/WindowArranger.h"
#include "ruvex/CliUsage.h"
#include "ruvex/CompareCommand.h"
#include "ruvex/GitCommand.h"
#include "ruvex/OpenCommand.h"

#ifndef RUVEX_CLI_VERSION
// Used only when the build does not define a version itself.
#define RUVEX_CLI_VERSION "0.0.0"
#endif

namespace Ruvex::Cli {

using Localization::Loc;
using UseCase::OutputOpener;
using UseCase::Settings::SettingsStore;

namespace {

// Opens the settings store anew at each call, so it is asked only when neither an override nor the
// command line names a language.
std::string DefaultSettingsLanguage() {
  return UseCase::Settings::AppLocaleResolver::Resolve(SettingsStore(SettingsStore::DefaultPath()));
}

// Arranging runs to its end; the child's result does not matter to anyone.
int RunArrangeChild(const std::vector<std::string>& args) {
  // Four words are the flag, path A, path B and the report. A is passed on as it is, since the
  // pair form requires it; the other two may be "-" for absent. The get() holds the process until
  // arranging has ended.
  if (args.size() == 4) {
    UseCase::WindowArranger::ArrangeAsync(args[1], CliApp::OrNull(args[2]), CliApp::OrNull(args[3]),
                                          &OutputOpener::OpenWithDefaultApp)
        .get();
  } else {
    // The paths start at index 2, behind the flag and "--three-way", in the order A, O, B, report.
    // Any of them may be absent.
    UseCase::WindowArranger::ArrangeThreeWayAsync(CliApp::OrNull(args[2]), CliApp::OrNull(args[3]),
                                                  CliApp::OrNull(args[4]), CliApp::OrNull(args[5]),
                                                  &OutputOpener::OpenWithDefaultApp)
        .get();
  }
  return ExitCode::Success;
}

// Both the word count and the leading words must fit, so RunArrangeChild can index without checks
// of its own. A line of any other length goes on to the ordinary parser.
bool IsArrangeChildLine(const std::vector<std::string>& args) {
  if (args.size() == 4) return args[0] == "--arrange-windows";
  if (args.size() == 6) return args[0] == "--arrange-windows" && args[1] == "--three-way";
  return false;
}

// Gives no path on an error or an empty link; StartArrangeChild then reports that no child was
// started.
std::optional<std::string> ReadOwnExecutable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path.string();
}

// Sheet "S1" of book {"A", "/t/a.xlsx"} becomes "A:[/t/a.xlsx] [S1]"; without a book it is just
// "[S1]". A name from the display function takes the path's place.
std::string SideLabelOfEvent(const std::string& sheet, const std::optional<std::pair<std::string, std::string>>& book,
                             const CliApp::DisplayPath& display) {
  if (!book) return "[" + sheet + "]";
  std::optional<std::string> shown;
  // Calling an empty std::function would throw, hence the test; a null answer falls back to the
  // real path below.
  if (display) shown = display(book->second);
  return book->first + ":[" + (shown ? *shown : book->second) + "] [" + sheet + "]";
}

}  // namespace

// Undoes the "-" that the Spawn methods write for an absent path.
std::optional<std::string> CliApp::OrNull(const std::string& word) {
  if (word == "-") return std::nullopt;
  return word;
}

std::string CliApp::Version() { return RUVEX_CLI_VERSION; }

// The order of the steps matters: the child line comes first, then the work root, a provisional
// language, parsing, the final language and the settings, and last the command. Overrides win over
// both the command line and the stored settings.
int CliApp::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const CliRunOverrides& overrides) {
  // Comes before everything else because this line is internal: the ordinary parser never sees it,
  // and the child needs neither the work root nor a language set here.
  if (IsArrangeChildLine(args)) return RunArrangeChild(args);

  CliContext context;
  context.Stdout = &out;
  context.Stderr = &err;
  // A given opener replaces the whole opening path: the two arranging functions are then not set
  // here, so this method wires up no detached child.
  if (overrides.OpenFile) {
    context.OpenFile = overrides.OpenFile;
  } else {
    context.OpenFile = &OutputOpener::OpenWithDefaultApp;
    context.ArrangePair = &CliApp::SpawnArrangeWindows;
    context.ArrangeThreeWay = &CliApp::SpawnArrangeThreeWay;
  }

  context.WorkRoot = overrides.WorkRoot ? *overrides.WorkRoot : UseCase::WorkFolders::ResolveRootFromSettings();
  // The context and the process-wide root must name the same folder, whether it came from an
  // override or from the settings.
  UseCase::WorkFolders::SetRoot(context.WorkRoot);

  // Parsing can already write errors, so a language is needed before the arguments are understood.
  // PeekLang looks for one in the raw words; the settings are the last resort.
  if (overrides.Language)
    Loc::SetLanguage(*overrides.Language);
  else if (auto peeked = CliArgs::PeekLang(args))
    Loc::SetLanguage(*peeked);
  else
    Loc::SetLanguage(DefaultSettingsLanguage());

  std::optional<CliArgs> parsed;
  if (!CliArgs::TryParse(args, err, parsed)) return ExitCode::UsageOrInputError;

  // Chosen again now that the line is parsed: the parsed language replaces the peeked one, in the
  // same order of precedence.
  if (overrides.Language)
    Loc::SetLanguage(*overrides.Language);
  else if (parsed->Lang)
    Loc::SetLanguage(*parsed->Lang);
  else
    Loc::SetLanguage(DefaultSettingsLanguage());

  // Help and version return before the painted-output settings are loaded and before any command
  // runs.
  if (parsed->Command == CliCommand::Help) {
    out << CliUsage::Text();
    out.flush();
    return ExitCode::Success;
  }
  if (parsed->Command == CliCommand::Version) {
    out << "ruvex " << Version() << '\n';
    out.flush();
    return ExitCode::Success;
  }

  std::optional<UseCase::Settings::AppSettings> settings;
  // Loads the settings at the first value that has no override and keeps them for the rest. With
  // overrides for the first two values, the third call loads and the last two reuse it; with all
  // five given nothing is loaded. The test is for presence, so an explicit false also wins.
  const auto setting = [&](const std::optional<bool>& given, bool UseCase::Settings::AppSettings::*field) {
    if (given) return *given;
    if (!settings) settings = UseCase::Settings::PaintedOutputSettings::Load();
    return (*settings).*field;
  };
  using UseCase::Settings::AppSettings;
  context.ArrangeSideBySide = setting(overrides.ArrangeSideBySide, &AppSettings::ArrangeSideBySide);
  context.TidyPaintedBooks = setting(overrides.TidyPaintedBooks, &AppSettings::TidyPaintedBooks);
  context.ShowPaintedSheets = setting(overrides.ShowPaintedSheets, &AppSettings::ShowPaintedSheets);
  context.ShowResultReport = setting(overrides.ShowResultReport, &AppSettings::ShowResultReport);
  context.ShowLegend = setting(overrides.ShowLegend, &AppSettings::ShowLegend);

  int code = 0;
  switch (parsed->Command) {
    case CliCommand::Git:
      code = GitCommand::Run(*parsed, context);
      break;
    case CliCommand::Open:
      code = OpenCommand::Run(*parsed, context);
      break;
    // Help and version have returned above, so every command other than git and open is run as a
    // comparison.
    default:
      code = CompareCommand::Run(*parsed, context);
      break;
  }
  out.flush();
  err.flush();
  return code;
}

// The callback keeps a reference to the writer, which must therefore outlive the observation; the
// quiet flag and the display function are held by value, so args may go away earlier. In quiet
// mode the events are still received but print nothing.
Core::Common::RunBinding CliApp::ObserveLowMemory(const CliArgs& args, std::ostream& writer, DisplayPath display) {
  const bool quiet = args.Quiet;
  return Core::Comparison::LowMemoryFallback::Observe(
      [quiet, &writer, display = std::move(display)](const Core::Comparison::LowMemoryFallbackEvent& event) {
        if (quiet) return;
        writer << LowMemoryPairLabel(event, display) << ": " << Loc::Get("Log.LowMemoryFallback") << '\n';
        writer.flush();
      });
}

// Two sheets "S1" of books A and B read "A:[/t/a.xlsx] [S1] vs B:[/t/b.xlsx] [S1]". The display
// function applies to each side separately.
std::string CliApp::LowMemoryPairLabel(const Core::Comparison::LowMemoryFallbackEvent& event,
                                       const DisplayPath& display) {
  return SideLabelOfEvent(event.SheetA, event.BookA, display) + " vs " +
         SideLabelOfEvent(event.SheetB, event.BookB, display);
}

// Writes one line per notice and puts the one on differing date systems last, if there is one. The
// flush brings them out before the caller goes on.
void CliApp::WriteReadDiagnostics(std::ostream& writer, const Excel::BookReadDiagnostics& given, bool threeWay,
                                  const DisplayPath& display) {
  const auto diagnostics =
      display ? given.WithDisplayPaths([&](const std::string& path) { return display(path).value_or(path); }) : given;
  for (const auto& notice : UseCase::ReadNotices::Of(diagnostics, threeWay)) writer << notice << '\n';
  if (const auto dates = UseCase::ReadNotices::DateSystemMismatch(diagnostics)) writer << *dates << '\n';
  writer.flush();
}

void CliApp::WriteOutputsSection(std::ostream& writer, std::string_view id, const std::vector<std::string>& painted,
                                 const std::optional<std::string>& report, const std::optional<std::string>& rootA,
                                 const std::optional<std::string>& rootB) {
  // One root without the other counts as none, and the painted files are listed instead. The
  // report is independent of both and comes last.
  const bool roots = rootA && rootB;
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

// Needs roots or a report to print anything. The sides stand in the order O, A, B, each with an
// empty value when it has no folder.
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

// TrySave hands back its failure as a pointer instead of throwing; RecordSaved turns that into a
// printed line and a bool.
bool CliApp::SaveRecipe(const UseCase::SessionRepository& repository, Recipe recipe, std::ostream& writer) {
  const std::string folder = recipe.ResultFolder;
  return RecordSaved(writer, folder, UseCase::TwoWayRecipes::TrySave(repository, std::move(recipe)));
}

// Rethrowing is the way to reach the text inside the pointer. A failure that is no std::exception
// has no handler here and passes on to the caller.
bool CliApp::RecordSaved(std::ostream& writer, const std::string& folder, const std::exception_ptr& failure) {
  if (!failure) return true;
  std::string cause;
  try {
    std::rethrow_exception(failure);
  } catch (const std::system_error& e) {
    cause = e.code().message();
  } catch (const std::exception& e) {
    cause = e.what();
  }
  writer << Loc::Format("Cli.Error.SessionNotSaved", folder, cause) << '\n';
  writer.flush();
  return false;
}

void CliApp::RemoveEmptyFolders(const std::vector<std::string>& folders) noexcept {
  for (const auto& folder : folders) {
    std::error_code ignored;
    // The overloads with an error code do not throw for file system errors, which suits the
    // noexcept. A folder that does not exist sets the error and is skipped.
    if (std::filesystem::is_empty(folder, ignored) && !ignored) std::filesystem::remove(folder, ignored);
  }
}

// Prints one line for the failure and reports it under the tag where its type calls for that.
// Called with a null pointer it would have undefined behaviour, so callers pass a caught
// exception.
void CliApp::WriteFailure(std::ostream& writer, const std::exception_ptr& failure, std::string_view tag) {
  try {
    std::rethrow_exception(failure);
  } catch (const Excel::EncryptedWorkbookException& encrypted) {
    writer << Loc::Format("Cli.Error.EncryptedUnsupported", encrypted.Path()) << '\n';
  } catch (const Core::Common::UserSideException& user) {
    // A user-side error carries text meant for the user and is printed without the generic frame,
    // reported or not.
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

// Meant to be asked before work is done: false means the line is already printed and the run has
// no place for its outputs.
bool CliApp::PrepareOutputOption(const std::optional<std::string>& outputDir, std::ostream& writer) {
  if (!outputDir) return true;
  std::error_code error;
  // A relative path is resolved against the current folder, which can itself fail; that ends in
  // the same message as a failed creation.
  const auto full = std::filesystem::absolute(*outputDir, error);
  if (!error && UseCase::Platform::CreateFolders(full.string(), 0700)) return true;
  writer << Loc::Format("Cli.Error.OutputFolderUnavailable", *outputDir) << '\n';
  writer.flush();
  return false;
}

// First comes the outputs' folder, then the record's. The output option moves only the first, and
// reuses the last name of the work folder, so the two can be matched by name.
std::pair<std::string, std::string> CliApp::PlanOutput(const std::string& workRoot, std::string_view id,
                                                       const std::optional<std::string>& outputDir) {
  const auto work = UseCase::ResultFolderPath::Under(workRoot, id);
  if (!outputDir) return {work, work};
  // Printed and recorded as the full path: "-o ../results" shows no ".." step.
  return {(std::filesystem::path(Core::Common::FullPath(*outputDir)) / std::filesystem::path(work).filename()).string(),
          work};
}

// The static is made at the first call and the reference stays valid until the process ends, so a
// replacement holds for later calls too.
std::function<std::optional<std::string>()>& CliApp::ExecutablePathSource() {
  static std::function<std::optional<std::string>()> source = &ReadOwnExecutable;
  return source;
}

// StartInfoFor decides the program and its arguments; this only starts them, detached, and ignores
// a failure.
std::function<void(const std::string&)>& CliApp::FallbackOpener() {
  static std::function<void(const std::string&)> opener = [](const std::string& path) {
    const auto info = OutputOpener::StartInfoFor(path);
    std::string ignored;
    UseCase::ProcessRunner::TryStartDetached(info.File, info.Arguments, ignored);
  };
  return opener;
}

// The words follow the flag in the given order, which RunArrangeChild reads by position. A new
// word changes the count that IsArrangeChildLine tests.
bool CliApp::StartArrangeChild(const std::vector<std::string>& words) {
  const auto executable = ExecutablePathSource()();
  if (!executable) return false;
  std::vector<std::string> arguments{"--arrange-windows"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  // Detached with its standard streams on /dev/null: a pager reading our
  // output (git diff | less) must not wait for the child.
  std::string error;
  return UseCase::ProcessRunner::TryStartDetached(*executable, arguments, error);
}

// Returns once the child has started. Only if that fails are the files opened here: the report
// first, then A, then B if present.
void CliApp::SpawnArrangeWindows(const std::string& pathA, const std::optional<std::string>& pathB,
                                 const std::optional<std::string>& report) {
  if (StartArrangeChild({pathA, pathB.value_or("-"), report.value_or("-")})) return;
  auto& open = FallbackOpener();
  if (report) open(*report);
  open(pathA);
  if (pathB) open(*pathB);
}

void CliApp::SpawnArrangeThreeWay(const std::optional<std::string>& pathA, const std::optional<std::string>& pathO,
                                  const std::optional<std::string>& pathB, const std::optional<std::string>& report) {
  if (StartArrangeChild(
          {"--three-way", pathA.value_or("-"), pathO.value_or("-"), pathB.value_or("-"), report.value_or("-")}))
    return;
  auto& open = FallbackOpener();
  // The list holds pointers to the parameters, so no path is copied: the first star gives the
  // optional, which is tested, and the second its text.
  for (const auto* path : {&pathA, &pathO, &pathB, &report})
    if (*path) open(**path);
}

}  // namespace Ruvex::Cli
