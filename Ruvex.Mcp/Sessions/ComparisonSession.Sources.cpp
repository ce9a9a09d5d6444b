/*
 * Decides whether the inputs of a comparison have changed or vanished since it ran. A refresh
 * records a stamp per source, the time of comparison and, for folder kinds, the set of workbook
 * paths; the later checks compare the disk with that record. File kinds rely mainly on stamps,
 * folder kinds on the path set and on write times. The session's kind and source paths must be set
 * before the refresh, since they select what is recorded.
 */
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Sessions/ComparisonSession.h"
#include "Ruvex.UseCase/Runners/Folders/FolderListing.h"

namespace Ruvex::Mcp::Sessions {

namespace {

namespace fs = std::filesystem;
using UseCase::SourceStamp;

// The error_code overload turns a failed probe into false instead of an exception.
bool IsFolder(const std::optional<std::string>& path) {
  std::error_code error;
  return path && fs::is_directory(*path, error);
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

ComparisonSession::UtcTime NowUtc() {
  return std::chrono::time_point_cast<UseCase::SessionRecord::Ticks>(std::chrono::system_clock::now());
}

// Calls `visit` with each workbook file under the folder (all depths when
// `recursive`); false when listing fails.
template <class Visit>
bool ForEachWorkbook(const std::string& folder, bool recursive, Visit&& visit) {
  std::error_code error;
  const auto take = [&](const fs::directory_entry& entry) {
    // A separate error code keeps one unreadable entry from ending the whole listing; that entry
    // is just skipped.
    std::error_code kind;
    if (!entry.is_regular_file(kind)) return;
    if (!UseCase::FolderListing::IsTargetExcelFile(entry.path().filename().string())) return;
    visit(entry.path().string());
  };
  if (recursive) {
    fs::recursive_directory_iterator it(folder, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) take(*it);
  } else {
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) take(*it);
  }
  // On failure some files may already have been visited, so a caller that needs the complete set
  // must discard what it collected.
  return !error;
}

}  // namespace

void ComparisonSession::RefreshSourceStamps() {
  StampA = SrcA ? SourceStamp::Capture(*SrcA) : SourceStamp::Missing();
  StampB = SrcB ? SourceStamp::Capture(*SrcB) : SourceStamp::Missing();
  StampO = SrcO ? SourceStamp::Capture(*SrcO) : SourceStamp::Missing();
  ComparedAtUtc = NowUtc();
  FilesAtCompare = IsFolderKind() ? FolderFiles() : std::nullopt;
}

// Merges the workbook paths of all sides into one set. An empty set means that no workbooks were
// found, while no value means that a listing failed and nothing can be concluded. A side that is
// not a folder at present adds no paths.
std::optional<std::set<std::string>> ComparisonSession::FolderFiles() const {
  std::set<std::string> files;
  for (const auto* source : {&SrcO, &SrcA, &SrcB}) {
    if (!IsFolder(*source)) continue;
    if (!ForEachWorkbook(**source, Recursive(), [&](std::string path) { files.insert(std::move(path)); }))
      return std::nullopt;
  }
  return files;
}

bool ComparisonSession::SourcesChangedSinceCompare() const {
  if (IsFolderKind()) {
    if (FilesAtCompare) {
      const auto now = FolderFiles();
      // The set reveals added and removed files, which write times can miss: a workbook copied in
      // with last year's write time is not newer than the comparison. If either listing is
      // unavailable, only the write times decide.
      if (now && *now != *FilesAtCompare) return true;
    }
    return FolderChanged(SrcO) || FolderChanged(SrcA) || FolderChanged(SrcB);
  }
  return FileChanged(SrcA, StampA) || FileChanged(SrcB, StampB) || FileChanged(SrcO, StampO);
}

// Matches the path text exactly, in the order A, B, O. Another path, such as a workbook inside a
// compared folder, has no stamp of its own and is judged by write time.
bool ComparisonSession::FileChangedSinceCompare(const std::string& path) const {
  if (SrcA == path) return FileChanged(SrcA, StampA);
  if (SrcB == path) return FileChanged(SrcB, StampB);
  if (SrcO == path) return FileChanged(SrcO, StampO);
  return NewerThanCompare([&] { return UseCase::SessionRecord::LastWriteUtc(path); }, IsFile(path));
}

bool ComparisonSession::FileChanged(const std::optional<std::string>& path, const SourceStamp& stamp) const {
  if (!path) return false;
  // A stamp with a write time is compared as a whole, so a file replaced by an older one is
  // noticed too. Without one, only a file that exists and is newer than the comparison counts as
  // changed.
  if (stamp.LastWriteUtc) return SourceStamp::Capture(*path) != stamp;
  return NewerThanCompare([&] { return UseCase::SessionRecord::LastWriteUtc(path); }, IsFile(*path));
}

bool ComparisonSession::FolderChanged(const std::optional<std::string>& folder) const {
  if (!folder || !ComparedAtUtc || !IsFolder(folder)) return false;
  bool newer = false;
  // A listing that fails counts as no change.
  ForEachWorkbook(*folder, Recursive(), [&](const std::string& file) {
    if (newer) return;
    const auto written = UseCase::SessionRecord::LastWriteUtc(file);
    newer = written && *written > *ComparedAtUtc;
  });
  return newer;
}

// Takes a callable so that the write time is read only once both guards have passed. A time equal
// to that of the comparison counts as unchanged.
bool ComparisonSession::NewerThanCompare(const std::function<std::optional<UtcTime>()>& lastWriteUtc,
                                         bool exists) const {
  if (!ComparedAtUtc || !exists) return false;
  const auto written = lastWriteUtc();
  return written && *written > *ComparedAtUtc;
}

void ComparisonSession::RequireSources() const {
  for (const auto* source : {&SrcO, &SrcA, &SrcB})
    if (*source) RequireSource(**source, IsFolderKind());
}

// The path must be of the expected type: a regular file standing where a folder is required is
// reported as not found, as is a path whose probe fails.
void ComparisonSession::RequireSource(const std::string& path, bool folder) const {
  std::error_code error;
  const bool exists = folder ? fs::is_directory(path, error) : fs::is_regular_file(path, error);
  if (exists) return;
  throw Core::Common::UserSideException(
      std::string(folder ? "元フォルダ" : "元ファイル") + "が見つかりません: '" + path +
      "'。比較の後に移動または削除された可能性があります。compare_* をやり直してください。");
}

}  // namespace Ruvex::Mcp::Sessions
