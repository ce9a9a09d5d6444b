// Arranging the opened outputs side by side from a detached child of this
// program, so that ruvex returns at once.
#include <filesystem>
#include <system_error>

#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "ruvex/CliApp.h"

namespace Ruvex::Cli {

using UseCase::OutputOpener;

namespace {

// The kernel's link names the running binary whatever name or search path started it. An error or
// an empty link gives nullopt, on which StartArrangeChild gives up.
std::optional<std::string> ReadOwnExecutable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path.string();
}

}  // namespace

// Hands out a reference to one function held for the whole process, so an assignment through it
// changes what later StartArrangeChild calls use.
std::function<std::optional<std::string>()>& CliApp::ExecutablePathSource() {
  static std::function<std::optional<std::string>()> source = &ReadOwnExecutable;
  return source;
}

// Opens one file in a detached process. A failed start is dropped: neither the message nor the
// result reaches the caller.
std::function<void(const std::string&)>& CliApp::FallbackOpener() {
  static std::function<void(const std::string&)> opener = [](const std::string& path) {
    const auto info = OutputOpener::StartInfoFor(path);
    std::string ignored;
    UseCase::ProcessRunner::TryStartDetached(info.File, info.Arguments, ignored);
  };
  return opener;
}

// True means only that the child was started, not that it arranged anything. False sends both
// callers to their fallback, which opens the files one by one.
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

// Absent paths travel as "-", so the child gets four words with the flag, whatever is present. In
// the fallback the report opens before the books.
void CliApp::SpawnArrangeWindows(const std::string& pathA, const std::optional<std::string>& pathB,
                                 const std::optional<std::string>& report) {
  if (StartArrangeChild({pathA, pathB.value_or("-"), report.value_or("-")})) return;
  auto& open = FallbackOpener();
  if (report) open(*report);
  open(pathA);
  if (pathB) open(*pathB);
}

// With the flag and "--three-way" the child gets six words, in the order A, O, B, report. The
// fallback keeps that order and skips absent paths.
void CliApp::SpawnArrangeThreeWay(const std::optional<std::string>& pathA, const std::optional<std::string>& pathO,
                                  const std::optional<std::string>& pathB, const std::optional<std::string>& report) {
  if (StartArrangeChild(
          {"--three-way", pathA.value_or("-"), pathO.value_or("-"), pathB.value_or("-"), report.value_or("-")}))
    return;
  auto& open = FallbackOpener();
  for (const auto* path : {&pathA, &pathO, &pathB, &report})
    if (*path) open(**path);
}

}  // namespace Ruvex::Cli
