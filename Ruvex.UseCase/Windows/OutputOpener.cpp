/*
 * Sends the outputs of a run either to a single arranging action or to an opening function called
 * once per output, and builds and starts the platform's opener process. Both AutoOpen forms check
 * the opener first, drop the report unless it is to be shown, and then take just one of the two
 * routes. OpenWithDefaultApp joins the two halves of a start: StartInfoFor only composes the
 * command, StartOpener launches it. No state is kept and no exception is caught here; a caller
 * that catches one can ask IsOpenFailure what kind it is.
 */
#include "Ruvex.UseCase/Windows/OutputOpener.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Ruvex.UseCase/AbsoluteUrl.h"
#include "Ruvex.UseCase/Platform/ChildProcess.h"
#include "Ruvex.UseCase/Platform/DefaultOpener.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"

namespace Ruvex::UseCase {

namespace {

void CheckOpener(const OutputOpener::OpenFile& openFile) {
  if (!openFile) throw std::invalid_argument("openFile");
}

}  // namespace

void OutputOpener::AutoOpen(bool showPainted, const std::vector<std::string>& paintedTargets, bool showReport,
                            const std::optional<std::string>& reportPath, const OpenFile& openFile,
                            const Arrange& arrange) {
  CheckOpener(openFile);
  const std::optional<std::string> report = showReport ? reportPath : std::nullopt;
  // An empty arrange tests false and leads to the loop below, as do zero targets or more than two:
  // three targets mean three openFile calls, then one for the report.
  if (arrange && showPainted && (paintedTargets.size() == 1 || paintedTargets.size() == 2)) {
    arrange(paintedTargets[0], paintedTargets.size() == 2 ? std::optional(paintedTargets[1]) : std::nullopt, report);
    return;
  }
  if (showPainted)
    for (const auto& target : paintedTargets) openFile(target);
  if (report) openFile(*report);
}

void OutputOpener::AutoOpenThreeWay(const ThreeWayOpening& opening) {
  CheckOpener(opening.Open);
  const std::optional<std::string> report = opening.ShowReport ? opening.ReportPath : std::nullopt;
  // One copy is enough to arrange. Absent ones go along as nullopt, so the others keep their
  // positions.
  if (opening.ArrangeSideBySide && opening.ShowPainted && (opening.A || opening.O || opening.B)) {
    opening.ArrangeSideBySide(opening.A, opening.O, opening.B, report);
    return;
  }
  if (opening.ShowPainted)
    for (const auto* painted : {&opening.O, &opening.A, &opening.B})
      if (*painted) opening.Open(**painted);
  if (report) opening.Open(*report);
}

std::vector<std::string> OutputOpener::ExistingRoots(const std::optional<std::string>& rootA,
                                                     const std::optional<std::string>& rootB) {
  std::vector<std::string> roots;
  if (rootA) roots.push_back(*rootA);
  if (rootB) roots.push_back(*rootB);
  return roots;
}

ProcessStartInfo OutputOpener::StartInfoFor(const std::string& path) {
  if (path.empty()) throw std::invalid_argument("path");
  ProcessStartInfo info;
  info.File = DefaultOpenerProgram();
  // A web address goes to the browser as it is; anything else is a file, made
  // absolute so that a name beginning with "-" cannot read as an option.
  const auto url = AbsoluteUrl::Parse(path);
  // Other schemes, such as ftp, take the file branch.
  const bool web = url && (url->Scheme == "https" || url->Scheme == "http");
  info.Arguments = {web ? path : std::filesystem::absolute(path).string()};
  info.Input = info.Output = info.Error = StreamMode::Discard;
  return info;
}

void OutputOpener::OpenWithDefaultApp(const std::string& path) { StartOpener(StartInfoFor(path)); }

void OutputOpener::StartOpener(const ProcessStartInfo& info) {
  std::string error;
  int number = 0;
  if (!ProcessRunner::TryStartDetached(info.File, info.Arguments, error, &number))
    throw ProcessStartError(number, error);
}

bool OutputOpener::IsOpenFailure(const std::exception& failure) {
  // Start failures, I/O streams and the file system all report as system errors.
  return dynamic_cast<const std::system_error*>(&failure) != nullptr;
}

}  // namespace Ruvex::UseCase
