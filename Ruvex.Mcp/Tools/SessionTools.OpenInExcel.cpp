/*
 * Opens the painted books and the report of a finished comparison. The session is fetched, its
 * outputs are confirmed to exist, and the setting for side-by-side windows then picks the route:
 * hand the paths to the window arranger, which works on after the call returns, or open them one
 * at a time. On the one-at-a-time route each path has to pass MayOpen, and its outcome is recorded
 * as opened or failed. Comparisons of folders open the top output folders instead of single files.
 */
#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"
#include "Ruvex.UseCase/Runners/Folders/FolderListing.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Settings/PaintedOutputSettings.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "Ruvex.UseCase/Windows/WindowArranger.h"
#include "Ruvex.UseCase/Windows/WindowPlatform.h"

namespace Ruvex::Mcp::Tools {

namespace {

namespace fs = std::filesystem;
using Core::Common::UserSideException;
using OptPath = std::optional<std::string>;

bool IsFile(const std::string& path) {
  // The overload with an error code makes a missing or unreachable path answer false instead of
  // throwing.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Opens paths one by one and records each outcome in order.
class Opening {
 public:
  // Holds references only, so the root, the open step and the result have to outlive this object.
  Opening(const std::string& workRoot, const SessionTools::OpenStep& open, Results::OpenResult& result)
      : workRoot_(workRoot), open_(open), result_(result) {}

  // An absent path leaves no trace in the result. A path that MayOpen refuses is listed as failed
  // without the open step being called.
  void operator()(const OptPath& path) {
    if (!path) return;
    if (!SessionTools::MayOpen(workRoot_, *path)) {
      result_.failed.push_back(*path);
      return;
    }
    // A file that cannot be opened must not keep the others from opening, so its error becomes an
    // entry in failed. Running out of memory is passed on.
    try {
      open_(*path);
      result_.opened.push_back(*path);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      result_.failed.push_back(*path);
    }
  }

 private:
  const std::string& workRoot_;
  const SessionTools::OpenStep& open_;
  Results::OpenResult& result_;
};

// The arrangement's own opener: failures end the background task quietly.
void OpenQuietly(const std::string& path) {
  try {
    UseCase::OutputOpener::OpenWithDefaultApp(path);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

// Takes one of three routes: the arranger, opening one by one in the arranger's order, or
// AutoOpenThreeWay when arranging is switched off.
Results::OpenResult OpenThreeWay(const Sessions::ComparisonSession& session, const std::string& workRoot, bool arrange,
                                 const SessionTools::OpenStep& open) {
  const UseCase::ThreeWayPainted painted = session.Painted.value_or(UseCase::ThreeWayPainted{});
  Results::OpenResult result{.comparisonId = session.Id};
  Opening opening(workRoot, open, result);
  // At least one painted book is needed here; a session with only a report goes on to the routes
  // below.
  if (arrange && UseCase::WindowPlatform::Current() && (painted.O || painted.A || painted.B)) {
    // Placing windows outlives the call; its outcome is not the assistant's to wait for.
    (void)UseCase::WindowArranger::ArrangeThreeWayAsync(painted.A, painted.O, painted.B, session.ReportPath,
                                                        &OpenQuietly);
    // Paths are listed as opened once they are handed over, in the same order as the arranger's
    // arguments. failed stays empty on this route.
    for (const auto* path : {&painted.A, &painted.O, &painted.B, &session.ReportPath})
      if (*path) result.opened.push_back(**path);
    return result;
  }
  // Without a window platform the windows cannot be placed: each file is
  // opened in the order the arrangement would have used.
  if (arrange) {
    for (const auto* path : {&painted.A, &painted.O, &painted.B, &session.ReportPath}) opening(*path);
    return result;
  }
  // The open step is wrapped in opening, so paths opened this way also pass MayOpen and are
  // recorded in the result.
  UseCase::OutputOpener::AutoOpenThreeWay({.ShowPainted = true,
                                           .O = painted.O,
                                           .A = painted.A,
                                           .B = painted.B,
                                           .ShowReport = true,
                                           .ReportPath = session.ReportPath,
                                           .Open = [&](const std::string& path) { opening(path); }});
  return result;
}

}  // namespace

// Accepts an absolute path that is either a file whose name FolderListing takes for an Excel file,
// or a folder inside one of the result folders. Anything else, including a path that does not
// exist, gives false.
bool SessionTools::MayOpen(const std::string& workRoot, const std::string& path) {
  const fs::path given(path);
  // A relative path would depend on the current directory of the process.
  if (!given.is_absolute()) return false;
  if (IsFile(path)) return UseCase::FolderListing::IsTargetExcelFile(given.filename().string());
  if (!IsFolder(path) || workRoot.empty()) return false;
  // A folder only inside a result folder of the work root: never the root itself or anything above it.
  std::error_code error;
  // Both paths are brought to canonical form before they are compared, so links and ".." parts are
  // resolved and the comparison by name below works on real locations.
  const fs::path folder = fs::weakly_canonical(given, error);
  const fs::path root = fs::weakly_canonical(fs::path(workRoot), error);
  if (error) return false;
  const auto relative = folder.lexically_relative(root);
  // With root /w, the folder /w/X/out gives "X/out" and goes on, /other gives "../other", and /w
  // itself gives "."; the last two are refused. An empty result means no relative path exists, as
  // between different drives.
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return false;
  // Only the first part below the root has to be the name of a result folder, so folders at any
  // depth beneath it are accepted.
  return UseCase::SessionRepository::ComparisonIdOfFolderName(relative.begin()->string()).has_value();
}

// Throws unless this comparison has outputs of its own and all of them are still on disk.
// OpenInExcel calls it before opening anything, so a missing output leaves nothing half opened.
void SessionTools::RequireOutputs(const Sessions::ComparisonSession& session) {
  std::string parent;
  std::optional<std::string> suffix;
  // An id with a suffix names one of the two-way comparisons inside a three-way one. It has no
  // books or report, so the message directs the caller to the parent id.
  if (Core::Common::ComparisonId::TryParse(session.Id, parent, suffix) && suffix)
    throw UserSideException("comparisonId '" + session.Id + "' は 3-way の比較 '" + parent + "' の中の " +
                            (*suffix == "oa" ? "O⇔A" : "O⇔B") +
                            " の比較で、着色ブックと比較結果レポートはありません。開くには '" + parent +
                            "' を指定してください。");
  bool present = true;
  const bool threeWayFolder = session.IsThreeWayFolder();
  // Sides without a painted root are skipped; only a root that was recorded and is gone counts as
  // missing.
  if (threeWayFolder && session.Painted)
    for (const auto* root : {&session.Painted->O, &session.Painted->A, &session.Painted->B})
      if (*root && !IsFolder(**root)) present = false;
  // A three-way folder comparison may list folders among its outputs. For the other kinds each
  // output has to be a file.
  for (const auto& path : session.OutputPaths)
    if (!(IsFile(path) || (threeWayFolder && IsFolder(path)))) present = false;
  if (session.ReportPath && !IsFile(*session.ReportPath)) present = false;
  if (!present)
    throw UserSideException(
        "comparisonId '" + session.Id +
        "' の着色ブックまたは比較結果レポートが見つかりません（削除または移動された可能性があります）。"
        "もう一度 compare_* を実行してください（新しい comparisonId になります）。");
}

// Reduces the list of output files to the distinct top folders that hold them, so that a folder
// comparison opens a few folders and not each book.
std::vector<std::string> SessionTools::PaintedRoots(const std::vector<std::string>& outputPaths) {
  std::vector<std::string> roots;
  for (const auto& path : outputPaths) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) continue;
    // Climbs while the parent's name starts with the mark. /out/【A】x/【A】sub/b.xlsx starts at
    // 【A】sub, moves up to 【A】x, and stops there because "out" has no mark.
    while (folder.has_parent_path() && folder.parent_path() != folder &&
           folder.parent_path().filename().string().starts_with("【"))
      folder = folder.parent_path();
    const std::string root = folder.string();
    // Roots are compared by path identity, not as plain text, so two spellings that it treats as
    // equal give one entry, and the first spelling is kept.
    const bool seen = std::any_of(roots.begin(), roots.end(), [&](const std::string& known) {
      return Core::Common::PathIdentity::Comparer().Equals(known, root);
    });
    if (!seen) roots.push_back(root);
  }
  // Moves the roots starting with 【B behind the others without changing the order within either
  // group, so 【B】x, 【A】x becomes 【A】x, 【B】x. The arranged route passes them on as first and second
  // in this order.
  std::stable_partition(roots.begin(), roots.end(),
                        [](const std::string& root) { return !fs::path(root).filename().string().starts_with("【B"); });
  return roots;
}

Results::OpenResult SessionTools::OpenInExcel(Sessions::SessionStore& store, const std::string& comparisonId,
                                              const OpenStep& open) {
  const auto session = store.Get(comparisonId);
  RequireOutputs(*session);
  const std::string& workRoot = store.Repository().Root();
  const bool arrange = UseCase::Settings::PaintedOutputSettings::Load().ArrangeSideBySide;
  // Three-way sessions have to leave here, since the code below deals with at most an A and a B
  // output.
  if (session->IsThreeWay() || session->IsThreeWayFolder()) return OpenThreeWay(*session, workRoot, arrange, open);
  const bool folder = session->IsFolderKind();
  const std::vector<std::string> outputs = folder ? PaintedRoots(session->OutputPaths) : session->OutputPaths;
  Results::OpenResult result{.comparisonId = session->Id};
  // The arranger call takes one or two outputs. With none, outputs[0] would be out of range; with
  // more than two, the paths are opened one by one below.
  if (arrange && UseCase::WindowPlatform::Current() && !outputs.empty() && outputs.size() <= 2) {
    const OptPath second = outputs.size() > 1 ? OptPath(outputs[1]) : std::nullopt;
    (void)UseCase::WindowArranger::ArrangeAsync(outputs[0], second, session->ReportPath, &OpenQuietly);
    if (session->ReportPath) result.opened.push_back(*session->ReportPath);
    result.opened.push_back(outputs[0]);
    if (second) result.opened.push_back(*second);
    return result;
  }
  // Without a window platform (this system) every path is opened by itself.
  Opening opening(workRoot, open, result);
  // When arranging was asked for but cannot be done, the report goes first, the same order in
  // which the arranged route lists its paths. Otherwise it goes last.
  if (arrange) opening(session->ReportPath);
  for (const auto& path : outputs) opening(path);
  if (!arrange) opening(session->ReportPath);
  return result;
}

ToolDefinition SessionTools::OpenInExcelTool() {
  return {
      .Name = "open_in_excel",
      .Description = "着色ブック（フォルダの比較は出力のフォルダ）と比較結果レポートを開く。",
      .Parameters = {{.Name = "comparisonId",
                      .Type = SchemaType::String(),
                      .Description = ToolParameters::ComparisonId}},
      .Body = [](const ToolCall& call) {
        // The real opener is supplied here, and OpenInExcel takes it as a parameter so that
        // another step can be used in its place. What it throws is turned into entries in failed
        // by Opening.
        return McpJsonContext::ToJson(OpenInExcel(call.Services.Store(), call.Arguments.RequiredText("comparisonId"),
                                                  &UseCase::OutputOpener::OpenWithDefaultApp));
      }};
}

}  // namespace Ruvex::Mcp::Tools
