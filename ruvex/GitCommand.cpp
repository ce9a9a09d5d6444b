/*
 * Answers Git when it calls the program to show a difference. Run turns the positional arguments
 * and the environment into a GitInvocation and answers added, deleted and unmerged files with text
 * alone. The rest goes to a workbook comparison or, for a difftool call on two folders, to a tree
 * comparison. Names, RootRelative and the display callbacks put readable names in place of the
 * paths Git hands over. A comparison that fails is reported but still returns Success, while bad
 * arguments, a folder against something else, or an output option that cannot be prepared return
 * UsageOrInputError.
 */
#include "ruvex/GitCommand.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Ruvex.Core/Common/FailureText.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderPairReader.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeRunSpool.h"
#include "Ruvex.UseCase/Sessions/FreshComparisonId.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "ruvex/CliApp.h"
#include "ruvex/CompareCommand.h"

namespace Ruvex::Cli {

using Localization::Loc;

namespace {

// Handed to GitInvocation::Parse as its way to look up variables. An unset variable gives nullopt
// and an empty one an empty string. The value is copied because the pointer from getenv may not
// survive a later change of the environment.
std::optional<std::string> ProcessEnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// An absent side counts as "not a folder", just like a file or a path that cannot be examined.
bool IsGitSideFolder(const std::optional<std::string>& path) {
  std::error_code error;
  return path && std::filesystem::is_directory(*path, error);
}

// Splits at both kinds of slash and drops empty parts and ".", but keeps "..". "/a//b/./c" gives
// a, b, c: the leading slash is lost, so the caller has to compare beforehand whether both paths
// are absolute.
std::vector<std::string> SplitGitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// The relative path from `root` to `path`, components compared ignoring case;
// `path` itself when the two share no root.
std::string RelativeIgnoringCase(const std::string& path, const std::string& root) {
  const bool absolutePath = path.starts_with("/"), absoluteRoot = root.starts_with("/");
  if (absolutePath != absoluteRoot) return path;
  const auto target = SplitGitPath(path), base = SplitGitPath(root);
  std::size_t common = 0;
  while (common < target.size() && common < base.size() &&
         Core::Text::EqualsOrdinalIgnoreCase(target[common], base[common]))
    ++common;
  // Absolute paths that differ from the first part on share nothing but the file system root, so
  // the path is returned whole. A root of "/" has no parts and is let through: "/a/b" then gives
  // "a/b".
  if (common == 0 && absolutePath && !base.empty()) return path;
  std::string rel;
  // One ".." for each part of the root beyond the common start. From "/w/new/s" to "/w/old/x" only
  // "w" is shared, so two steps up and then the rest give "../../old/x".
  for (std::size_t i = common; i < base.size(); ++i) rel += rel.empty() ? ".." : "/..";
  for (std::size_t i = common; i < target.size(); ++i) {
    if (!rel.empty()) rel += '/';
    rel += target[i];
  }
  return rel.empty() ? "." : rel;
}

// Compares the two files Git hands over and prints the report under their display names. A pair
// that cannot be read and an exception during the comparison both end as a RenderGitFailed text
// with Success.
int CompareGitBooks(const CliArgs& args, const CliContext& context, const GitInvocation& call) {
  const auto [nameA, nameB, naming] = GitCommand::Names(call);
  auto& out = context.Out();
  auto& err = context.Err();
  if (!CliApp::PrepareOutputOption(args.OutputDir, err)) return ExitCode::UsageOrInputError;
  // An absent side becomes an empty path for the reader. The callback below still asks the
  // optional itself, so an empty path is not taken for a side that is not there.
  const auto oldFile = call.OldFile.value_or(std::string());
  const auto newFile = call.NewFile.value_or(std::string());
  const UseCase::SessionRepository repository(context.WorkRoot);
  const auto id = UseCase::FreshComparisonId::Draw({context.WorkRoot, args.OutputDir});
  const auto [outputDir, recordDir] = CliApp::PlanOutput(context.WorkRoot, id, args.OutputDir);
  // Notices name the books as Git does, not by the temporary copies it hands over.
  const auto samePath = Core::Common::PathIdentity::Comparer();
  // Captures locals by reference, so it may be used only while this function runs. A path that is
  // neither side is shown unchanged.
  const CliApp::DisplayPath display = [&](const std::string& path) -> std::optional<std::string> {
    if (call.OldFile && samePath.Equals(path, oldFile)) return nameA;
    if (call.NewFile && samePath.Equals(path, newFile)) return nameB;
    return path;
  };
  const auto observer = CliApp::ObserveLowMemory(args, err, display);
  try {
    std::optional<std::string> unread;
    std::vector<UseCase::ReadFailure> failures;
    const auto prepared = UseCase::FolderPairReader::ReadPair({.PathA = oldFile,
                                                               .PathB = newFile,
                                                               .Options = args.Options,
                                                               .Passwords = nullptr,
                                                               .Pairing = std::nullopt,
                                                               .UnreadText = unread,
                                                               .Failures = failures,
                                                               .Tag = "Cli.Git",
                                                               .ReportAll = false});
    // A pair that could not be read is an answer and not an exception: the reason in `unread` goes
    // into the text, or an empty one if none was given.
    if (!prepared) {
      out << UseCase::TwoWayCliText::RenderGitFailed(nameA, nameB, naming, unread.value_or(""));
      // Git stops the whole diff when an external diff program returns a nonzero code, so one
      // unreadable workbook must not keep the files after it from being shown.
      return ExitCode::Success;
    }
    UseCase::BookComparisonRunner::ExecuteSettings settings;
    settings.WriteReport = !args.NoOutputFiles;
    settings.ResetPaintedViews = context.TidyPaintedBooks;
    settings.WriteOutputs = !args.NoOutputFiles;
    settings.ShowLegend = context.ShowLegend;
    const auto result = UseCase::BookComparisonRunner::Execute(*prepared, prepared->AutoPairing, outputDir,
                                                               Excel::PaintColors::Default(), settings);
    CliApp::WriteReadDiagnostics(err, result.ReadDiagnostics, false, display);
    // What SaveRecipe returns is not used: unlike in the compare command, a record that could not
    // be saved leaves the exit code as it is.
    if (!args.NoOutputFiles)
      CliApp::SaveRecipe(repository,
                         UseCase::TwoWayRecipes::From({.Id = id,
                                                       .Origin = "git",
                                                       .ResultFolder = recordDir,
                                                       .Options = args.Options,
                                                       .PathA = oldFile,
                                                       .PathB = newFile},
                                                      result),
                         err);
    // The output folder is named only when the run was allowed to write there.
    out << UseCase::TwoWayCliText::RenderGitBook(
        nameA, nameB, naming, *result.Comparison,
        args.NoOutputFiles ? std::nullopt : std::optional<std::string>(outputDir), args.NameStatus, args.ShowAllPairs);
    out.flush();
    const bool arrange = args.OpenBooks && context.ArrangeSideBySide;
    UseCase::OutputOpener::AutoOpen(args.OpenBooks, result.OutputPaths, args.OpenReport, result.ReportPath,
                                    context.OpenFile, arrange ? context.ArrangePair : UseCase::OutputOpener::Arrange{});
  } catch (...) {
    // The failure is reported under its tag and also printed on standard output, in the place of
    // the diff. Both of Git's file paths are handed to WithoutPaths along with the message, since
    // they may be temporary copies.
    UseCase::Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Cli.Git");
    out << UseCase::TwoWayCliText::RenderGitFailed(
        nameA, nameB, naming,
        UseCase::FolderPairReader::WithoutPaths(Core::Common::FailureText(std::current_exception()),
                                                {call.OldFile, call.NewFile}));
  }
  return ExitCode::Success;
}

}  // namespace

// Tries rootA first and rootB only when the path lies outside it; a path outside both comes back
// unchanged. With rootA "/t/left", the path "/t/left/sub/b.xlsx" becomes "./sub/b.xlsx".
std::string GitCommand::RootRelative(const std::string& path, const std::string& rootA, const std::string& rootB) {
  for (const auto* root : {&rootA, &rootB}) {
    const auto rel = RelativeIgnoringCase(path, *root);
    // A result that still begins with "/" shares nothing with the root, and ".." or "../" leads
    // out of it. Testing for "../" and not just for ".." keeps a file named "..old.xlsx" inside.
    if (rel.starts_with("/") || rel == ".." || rel.starts_with("../")) continue;
    // The style follows the root: one backslash in it turns the separators of the whole shown path
    // into backslashes.
    const std::string sep = root->find('\\') != std::string::npos ? "\\" : "/";
    if (rel == ".") return "." + sep;
    std::string shown = "." + sep;
    for (const char c : rel) shown += (c == '/' || c == '\\') ? sep : std::string(1, c);
    return shown;
  }
  return path;
}

// Gives the name for either side and how the two differ, which the renderers use for their
// headings.
std::tuple<std::string, std::string, Core::Comparison::TwoWayNaming> GitCommand::Names(const GitInvocation& call) {
  using Core::Comparison::TwoWayNaming;
  if (call.Kind == GitInvocationKind::Renamed) {
    const auto newPath = call.NewPath.value_or(std::string());
    // The order of the tests matters, since equal paths also have equal file names. "a/x.xlsx" to
    // "b/x.xlsx" is PathDiffers, and "a/x.xlsx" to "a/y.xlsx" is NameDiffers.
    const auto naming = call.Path == newPath                       ? TwoWayNaming::Same
                        : FileName(call.Path) == FileName(newPath) ? TwoWayNaming::PathDiffers
                                                                   : TwoWayNaming::NameDiffers;
    return {call.Path, newPath, naming};
  }
  if (call.Kind == GitInvocationKind::Difftool) {
    const auto nameA = call.HasRepoPath ? call.Path : FileName(call.OldFile.value_or(std::string()));
    auto nameB = call.NewFile.value_or(std::string());
    // An absolute path is cut to its file name, while a relative one is shown whole.
    if (nameB.starts_with("/")) nameB = FileName(nameB);
    // Only the file names are compared, so "docs/a.xlsx" against "a.xlsx" counts as Same.
    const auto naming = FileName(nameA) == FileName(nameB) ? TwoWayNaming::Same : TwoWayNaming::NameDiffers;
    return {nameA, nameB, naming};
  }
  return {call.Path, call.Path, TwoWayNaming::Same};
}

// Compares the two folders of a difftool call as trees. Its steps are those of the compare
// command's tree run, but notices show paths relative to either root, and a failure goes to the
// error stream and still returns Success.
int GitCommand::CompareFolders(const CliArgs& args, const CliContext& context, const std::string& left,
                               const std::string& right) {
  auto& out = context.Out();
  auto& err = context.Err();
  if (!CliApp::PrepareOutputOption(args.OutputDir, err)) return ExitCode::UsageOrInputError;
  const bool writeOutputs = !args.NoOutputFiles;
  try {
    const UseCase::SessionRepository repository(context.WorkRoot);
    const auto id = UseCase::FreshComparisonId::Draw({context.WorkRoot, args.OutputDir});
    const auto [outputDir, recordDir] = CliApp::PlanOutput(context.WorkRoot, id, args.OutputDir);
    const CliApp::DisplayPath display = [&](const std::string& path) -> std::optional<std::string> {
      return RootRelative(path, left, right);
    };
    const auto observer = CliApp::ObserveLowMemory(args, err, display);
    const auto prepared = UseCase::TreeComparisonRunner::Prepare(left, right, args.Options);
    // Each pair's part of the record and of the text goes to the result folder
    // as it finishes, and the run keeps none.
    using TextForm = UseCase::TreeRunSpool::TextForm;
    // The second value is true under NameStatus even when ShowAllPairs is off. The output folder
    // is handed over only when it will be written.
    TextForm text{args.NameStatus ? TextForm::Kind::NameStatus : TextForm::Kind::Full,
                  args.NameStatus || args.ShowAllPairs,
                  true,
                  true,
                  left,
                  right,
                  writeOutputs ? std::optional<std::string>(outputDir) : std::nullopt};
    UseCase::TreeRunSpool spool(writeOutputs ? outputDir : CompareCommand::SpoolFolder(), writeOutputs,
                                std::move(text));
    const auto result = UseCase::TreeComparisonRunner::Execute(prepared.get(), outputDir,
                                                               {.Colors = &Excel::PaintColors::Default(),
                                                                .ResetPaintedViews = context.TidyPaintedBooks,
                                                                .WriteOutputs = writeOutputs,
                                                                .ShowLegend = context.ShowLegend,
                                                                .Stream = spool.Stream()});
    CliApp::WriteReadDiagnostics(err, result.ReadDiagnostics, false, display);
    if (writeOutputs)
      CliApp::SaveRecipe(repository,
                         UseCase::TwoWayRecipes::From({.Id = id,
                                                       .Origin = "git",
                                                       .ResultFolder = recordDir,
                                                       .Options = args.Options,
                                                       .PathA = left,
                                                       .PathB = right},
                                                      result, spool.Record()),
                         err);
    // Read back only after Execute, since the pairs' parts reach the spool while it runs.
    spool.WriteText(out);
    out.flush();
    const bool arrange = args.OpenBooks && context.ArrangeSideBySide;
    UseCase::OutputOpener::AutoOpen(
        args.OpenBooks, UseCase::OutputOpener::ExistingRoots(result.OutputRootA, result.OutputRootB), args.OpenReport,
        result.ReportPath, context.OpenFile, arrange ? context.ArrangePair : UseCase::OutputOpener::Arrange{});
  } catch (...) {
    CliApp::WriteFailure(err, std::current_exception(), "Cli.Git");
  }
  return ExitCode::Success;
}

// Cuts after the last slash of either kind. A path without one is returned whole, and one that
// ends in a slash gives an empty string.
std::string GitCommand::FileName(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Without a repository path, Path may be longer than is useful to show, so only its file name is
// used.
std::string GitCommand::RepoPath(const GitInvocation& call) {
  return call.HasRepoPath ? call.Path : FileName(call.Path);
}

int GitCommand::Run(const CliArgs& args, const CliContext& context) {
  const auto call = GitInvocation::Parse(args.Positional, &ProcessEnvironmentValue);
  if (!call) return CliArgs::Fail(context.Err(), Loc::Get("Cli.Git.BadArgs")), ExitCode::UsageOrInputError;
  auto& out = context.Out();
  // These kinds need no workbook to be read: the names alone make the answer, and the output
  // option is not looked at. Other kinds go on to the comparison below.
  switch (call->Kind) {
    case GitInvocationKind::Added:
      out << UseCase::TwoWayCliText::RenderGitOneSide(std::nullopt, RepoPath(*call));
      return ExitCode::Success;
    case GitInvocationKind::Deleted:
      out << UseCase::TwoWayCliText::RenderGitOneSide(RepoPath(*call), std::nullopt);
      return ExitCode::Success;
    case GitInvocationKind::Unmerged:
      out << UseCase::TwoWayCliText::RenderGitUnmerged(call->Path);
      return ExitCode::Success;
    default:
      break;
  }
  const bool folderA = IsGitSideFolder(call->OldFile), folderB = IsGitSideFolder(call->NewFile);
  if (folderA && folderB && call->Kind == GitInvocationKind::Difftool) {
    return GitCommand::CompareFolders(args, context, *call->OldFile, *call->NewFile);
  }
  // One folder against a file or an absent side cannot be paired, so it is refused with the same
  // message as in the compare command.
  if (folderA != folderB) {
    context.Err() << Loc::Get("Cli.Error.MixedTargets") << '\n';
    return ExitCode::UsageOrInputError;
  }
  return CompareGitBooks(args, context, *call);
}

}  // namespace Ruvex::Cli
