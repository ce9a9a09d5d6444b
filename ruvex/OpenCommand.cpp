/*
 * Turns a target, or its absence, into one folder and opens the painted outputs and report in it.
 * Run calls Resolve, which may go through FollowRecipe from a recorded result folder to the one
 * holding its outputs, and then ListOutputs, whose sorted list SplitThreeWay may recast as a
 * three-way set. When nothing is listed, RecordedWithoutOutputs searches again just to choose the
 * error text. No state is kept between calls.
 */
#include "ruvex/OpenCommand.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/ResultFolder.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/ExcelFileTypes.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"

namespace Ruvex::Cli {

namespace fs = std::filesystem;
using Core::Common::ComparisonId;
using Core::Common::ResultFolder;
using Excel::OutputNaming;
using Localization::Loc;
using UseCase::SessionRepository;

namespace {

bool IsFolderToOpen(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The normalising is textual: "a/../b" loses its "a/.." without a look at links on disk, and the
// path need not exist. Where no absolute path can be formed, the input comes back as it was.
std::string FullPathOf(const std::string& path) {
  std::error_code error;
  auto full = fs::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

// A target shaped like an ID is settled by the repository alone; a result-folder name counts only
// if that folder exists under the work root.
std::optional<std::string> FindInWorkRoot(const std::string& target, const std::string& workRoot) {
  if (ComparisonId::IsIssuedShape(target)) return SessionRepository(workRoot).FindResultDir(target);
  if (ResultFolder::IdOf(target)) {
    const auto candidate = fs::path(workRoot) / target;
    if (IsFolderToOpen(candidate)) return candidate.string();
  }
  return std::nullopt;
}

}  // namespace

// Iteration order is unspecified, so callers sort or take the maximum. An error ends the walk and
// keeps what was found so far.
std::vector<std::string> OpenCommand::ResultDirs(const std::string& folder) {
  std::vector<std::string> dirs;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return dirs;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (!it->is_directory(typeError)) continue;
    if (ResultFolder::IdOf(it->path().filename().string())) dirs.push_back(it->path().string());
  }
  return dirs;
}

std::pair<std::vector<std::string>, std::optional<std::string>> OpenCommand::ListOutputs(const std::string& folder) {
  std::vector<std::string> painted;
  std::optional<std::string> report;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return {painted, report};
  std::vector<fs::path> entries;
  const std::string mark = "【";
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (name.rfind(mark, 0) == 0) entries.push_back(fs::absolute(it->path()));
  }
  // Sorted before the report is picked, so the same folder gives the same report whatever order
  // the disk lists it in.
  std::sort(entries.begin(), entries.end(),
            [](const fs::path& x, const fs::path& y) { return x.filename().string() < y.filename().string(); });
  for (const auto& entry : entries) {
    std::error_code typeError;
    const bool isFile = fs::is_regular_file(entry, typeError);
    // Only painted folders and workbooks are handed to an opener, never any other file.
    if (!isFile && !fs::is_directory(entry, typeError)) continue;
    if (isFile && !UseCase::ExcelFileTypes::HasExcelExtension(entry.string())) continue;
    if (isFile && OutputNaming::IsReportFileName(OutputNaming::WithoutId(entry.filename().string()))) {
      // The first report by name wins; later ones are dropped here and do not slip into the
      // painted list.
      if (!report) report = entry.string();
      continue;
    }
    painted.push_back(entry.string());
  }
  return {painted, report};
}

bool OpenCommand::HasResults(const std::string& folder) {
  const auto [painted, report] = ListOutputs(folder);
  return !painted.empty() || report.has_value();
}

// A folder with outputs of its own is returned at once. Otherwise the recipe's report path, or
// without one its first output path, is followed upwards to the nearest result folder. Dead ends
// return the input. The folder found is not checked for existence; ListOutputs gives an empty list
// for a missing one.
std::string OpenCommand::FollowRecipe(const std::string& resultFolder) {
  if (HasResults(resultFolder)) return resultFolder;
  std::optional<UseCase::SessionRecord> record;
  try {
    record = SessionRepository::TryReadRecipe(resultFolder);
  } catch (const std::system_error&) {
  }
  if (!record) return resultFolder;
  std::optional<std::string> follow = record->ReportPath;
  if (!follow && record->OutputPaths && !record->OutputPaths->empty()) follow = record->OutputPaths->front();
  if (!follow || follow->empty()) return resultFolder;
  // For "/a/b/c/x.xlsx" this tests "/a/b/c", "/a/b" and "/a", then stops at the root, whose parent
  // is itself and would loop forever.
  for (auto folder = fs::path(FullPathOf(*follow)).parent_path(); !folder.empty() && folder != folder.root_path();
       folder = folder.parent_path()) {
    if (ResultFolder::IdOfPath(folder.string())) return folder.string();
  }
  return resultFolder;
}

// Latest goes by folder name in descending order, not by file times. Folders without a recipe are
// passed over.
std::optional<std::string> OpenCommand::LatestRecorded(const std::string& workRoot) {
  auto dirs = ResultDirs(workRoot);
  std::sort(dirs.begin(), dirs.end(), [](const std::string& x, const std::string& y) {
    return fs::path(x).filename().string() > fs::path(y).filename().string();
  });
  for (const auto& dir : dirs)
    if (SessionRepository::HasRecipe(dir)) return dir;
  return std::nullopt;
}

std::optional<std::string> OpenCommand::Resolve(const std::optional<std::string>& target, const std::string& workRoot) {
  if (!target) {
    const auto latest = LatestRecorded(workRoot);
    return latest ? std::optional<std::string>(FollowRecipe(*latest)) : std::nullopt;
  }
  // An existing directory goes first: as a result folder itself, then as a parent of result
  // folders, then as a plain folder with outputs. If none fits, the target is looked up in the
  // work root, and failing that the directory itself is returned, though it lists nothing.
  if (IsFolderToOpen(*target)) {
    const auto full = FullPathOf(*target);
    if (ResultFolder::IdOfPath(full)) return FollowRecipe(full);
    auto dirs = ResultDirs(full);
    if (!dirs.empty()) {
      // Unlike in LatestRecorded, the highest name is taken even without a recipe; FollowRecipe
      // then returns it unchanged.
      const auto newest = std::max_element(dirs.begin(), dirs.end(), [](const std::string& x, const std::string& y) {
        return fs::path(x).filename().string() < fs::path(y).filename().string();
      });
      return FollowRecipe(*newest);
    }
    if (HasResults(full)) return full;
    const auto found = FindInWorkRoot(*target, workRoot);
    return found ? FollowRecipe(*found) : full;
  }
  const auto found = FindInWorkRoot(*target, workRoot);
  return found ? std::optional<std::string>(FollowRecipe(*found)) : std::nullopt;
}

// Run asks this after finding nothing to open. It gives the ID and the folder where the outputs
// were expected, provided the result folder exists and still holds a recipe.
std::optional<std::pair<std::string, std::string>> OpenCommand::RecordedWithoutOutputs(
    const std::optional<std::string>& target, const std::string& workRoot) {
  std::optional<std::string> folder;
  if (!target) {
    folder = LatestRecorded(workRoot);
  } else if (ComparisonId::IsIssuedShape(*target)) {
    folder = SessionRepository(workRoot).FindResultDir(*target);
  } else if (ResultFolder::IdOf(*target)) {
    folder = (fs::path(workRoot) / *target).string();
  } else if (IsFolderToOpen(*target) && ResultFolder::IdOfPath(FullPathOf(*target))) {
    folder = FullPathOf(*target);
  }
  if (!folder || !IsFolderToOpen(*folder) || !SessionRepository::HasRecipe(*folder)) return std::nullopt;
  const auto id = ResultFolder::IdOfPath(*folder);
  if (!id) return std::nullopt;
  return std::make_pair(*id, FollowRecipe(*folder));
}

std::optional<UseCase::ThreeWayPainted> OpenCommand::SplitThreeWay(const std::vector<std::string>& painted) {
  const auto of = [&](const char* side) -> std::optional<std::string> {
    // The suffix loop is outermost so that "【O】" beats "【O1】" wherever it stands; by name "【O1】"
    // sorts first, since "1" has a lower byte than "】".
    for (const char* suffix : {"】", "1】"}) {
      const std::string prefix = std::string("【") + side + suffix;
      for (const auto& entry : painted)
        if (OutputNaming::WithoutId(fs::path(entry).filename().string()).rfind(prefix, 0) == 0) return entry;
    }
    return std::nullopt;
  };
  // Without an O entry this is no three-way set; A and B may be missing.
  auto o = of("O");
  if (!o) return std::nullopt;
  return UseCase::ThreeWayPainted{std::move(o), of("A"), of("B")};
}

int OpenCommand::Run(const CliArgs& args, const CliContext& context) {
  if (args.Positional.size() > 1)
    return CliArgs::Fail(context.Err(), Loc::Get("Cli.Open.BadArgs")), ExitCode::UsageOrInputError;
  const std::optional<std::string> target =
      args.Positional.empty() ? std::nullopt : std::optional<std::string>(args.Positional[0]);
  const auto folder = Resolve(target, context.WorkRoot);
  std::vector<std::string> painted;
  std::optional<std::string> report;
  if (folder) std::tie(painted, report) = ListOutputs(*folder);

  if (!painted.empty() || report) {
    bool openPainted, openReport;
    // The switches overrule the context's settings; BooksOnly and ReportOnly together ask for
    // both.
    if (args.BooksOnly) {
      openPainted = true;
      openReport = args.ReportOnly;
    } else if (args.ReportOnly) {
      openPainted = false;
      openReport = true;
    } else {
      openPainted = context.ShowPaintedSheets;
      openReport = context.ShowResultReport;
    }
    const auto three = SplitThreeWay(painted);
    auto& out = context.Out();
    if (openPainted) {
      if (three) {
        for (const auto* side : {&three->O, &three->A, &three->B})
          if (*side) out << Loc::Format("Cli.Open.Opening", **side) << '\n';
      } else {
        for (const auto& entry : painted) out << Loc::Format("Cli.Open.Opening", entry) << '\n';
      }
    }
    if (openReport && report) out << Loc::Format("Cli.Open.Opening", *report) << '\n';
    // Flushed before the openers start, so the lines are already out while they run.
    out.flush();
    const bool arrange = openPainted && context.ArrangeSideBySide;
    if (three) {
      UseCase::OutputOpener::AutoOpenThreeWay(
          {.ShowPainted = openPainted,
           .O = three->O,
           .A = three->A,
           .B = three->B,
           .ShowReport = openReport,
           .ReportPath = report,
           .Open = context.OpenFile,
           .ArrangeSideBySide = arrange ? context.ArrangeThreeWay : UseCase::OutputOpener::ArrangeThreeWay{}});
    } else {
      UseCase::OutputOpener::AutoOpen(openPainted, painted, openReport, report, context.OpenFile,
                                      arrange ? context.ArrangePair : UseCase::OutputOpener::Arrange{});
    }
    // Finding outputs is success, even when the settings leave both kinds closed.
    return ExitCode::Success;
  }

  auto& err = context.Err();
  if (const auto recorded = RecordedWithoutOutputs(target, context.WorkRoot))
    err << Loc::Format("Cli.Open.OutputsMissing", recorded->first, recorded->second) << '\n';
  else if (target)
    err << Loc::Format("Cli.Open.NotFound", *target) << '\n';
  else
    err << Loc::Get("Cli.Open.NoResults") << '\n';
  return ExitCode::UsageOrInputError;
}

}  // namespace Ruvex::Cli
