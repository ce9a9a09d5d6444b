// The folder walk of a tree run.

#include <filesystem>
#include <system_error>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.UseCase/Runners/Folders/FolderListing.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"

namespace fs = std::filesystem;

namespace Ruvex::UseCase {

// Looks at the entry itself and does not follow a link. An entry whose status cannot be read is
// reported as a link, so the folder walk leaves it out.
bool TreeComparisonRunner::IsReparsePoint(const std::string& path) {
  std::error_code code;
  const auto status = fs::symlink_status(path, code);
  if (code) return true;
  return fs::is_symlink(status);
}

namespace {

// Subfolders that are real folders, not links, by name ignoring case (stable).
std::vector<std::string> TreeSubfolderPaths(const std::string& path) {
  std::vector<FolderListing::Found> found;
  // Used without an error code, so a folder that cannot be listed throws and Enumerate can tell it
  // from an empty one.
  for (const auto& entry : fs::directory_iterator(path)) {
    std::error_code code;
    const auto status = entry.symlink_status(code);
    // The status is that of the entry, not of a link's target, which keeps linked folders out and
    // the walk from running in circles.
    if (code || !fs::is_directory(status)) continue;
    std::string full = entry.path().string();
    if (TreeComparisonRunner::IsReparsePoint(full)) continue;
    found.push_back({entry.path().filename().string(), std::move(full)});
  }
  return FolderListing::PathsByName(std::move(found));
}

}  // namespace

// Lists a folder and then its subfolders, depth first. If the top folder cannot be read there is
// nothing to compare and the call throws; further down, an unreadable folder becomes a marked
// placeholder and the rest of the tree is still listed.
DirInfo::Ptr TreeComparisonRunner::Enumerate(const std::string& path, int depth) {
  std::vector<std::string> files;
  std::vector<std::string> subfolders;
  try {
    files = FolderListing::ListExcelFiles(path);
    subfolders = TreeSubfolderPaths(path);
  } catch (const std::system_error&) {  // filesystem_error included
    if (depth == 0) throw Excel::FolderUnreadableException(path, std::current_exception());
    return DirInfo::MakeUnreadable(path);
  }
  std::vector<DirInfo::Ptr> subdirs;
  subdirs.reserve(subfolders.size());
  for (const auto& sub : subfolders) subdirs.push_back(Enumerate(sub, depth + 1));
  return std::make_shared<DirInfo>(path, std::move(files), std::move(subdirs));
}

}  // namespace Ruvex::UseCase
