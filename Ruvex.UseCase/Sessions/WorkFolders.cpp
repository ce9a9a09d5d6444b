/*
 * Keeps one process-wide work-folder root behind a mutex, and clears a given root of its result
 * folders. DeleteAll picks entries whose names SessionRepository recognises, asks
 * HasOutputsOutside about each real folder, removes it, and at the end sorts the IDs into deleted
 * and failed. The question must come before the removal, because its answer is read from the
 * record inside the folder. DeleteAll works on the root it is given and does not consult the
 * stored one.
 */
#include "Ruvex.UseCase/Sessions/WorkFolders.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "Ruvex.UseCase/Platform/TreeRemoval.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace Ruvex::UseCase {

namespace {

namespace fs = std::filesystem;

// Written at start-up and read by the error log from any thread.
// Never destroyed: a failure reported while the process exits may still read it.
std::mutex& RootLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Touched only while RootLock is held; the returned reference gives no protection of its own.
std::optional<std::string>& RootValue() {
  static auto* root = new std::optional<std::string>;
  return *root;
}

bool IsRecordFileName(const std::string& name) { return name.starts_with("session") && name.ends_with(".json"); }

// A missing or unreadable path leaves a status that is neither file nor folder, so it answers
// false instead of throwing.
bool ExistsAsFileOrFolder(const std::string& path) {
  std::error_code ignored;
  const auto status = fs::status(path, ignored);
  return fs::is_regular_file(status) || fs::is_directory(status);
}

}  // namespace

std::optional<std::string> WorkFolders::Root() {
  // The result is copied while the guard still holds, so the caller owns its string.
  std::lock_guard guard(RootLock());
  return RootValue();
}

void WorkFolders::SetRoot(std::optional<std::string> root) {
  std::lock_guard guard(RootLock());
  RootValue() = std::move(root);
}

WorkFolderCleanup WorkFolders::DeleteAll(const std::string& workRoot) {
  return DeleteAll(workRoot, Platform::RemoveTree);
}

WorkFolderCleanup WorkFolders::DeleteAll(const std::string& workRoot,
                                         const std::function<void(const std::string&)>& removeFolder) {
  WorkFolderCleanup cleanup;
  std::error_code missing;
  if (!fs::is_directory(workRoot, missing)) return cleanup;

  std::vector<std::string> deleted;
  std::set<std::string> failed;
  for (const fs::directory_entry& entry : fs::directory_iterator(workRoot)) {
    const auto id = SessionRepository::ComparisonIdOfFolderName(entry.path().filename().string());
    if (!id) continue;
    std::error_code unreadable;
    const bool isLink = entry.is_symlink(unreadable);
    // This test follows links: a link to a folder passes, a link to a file or a dangling link is
    // skipped.
    if (!entry.is_directory(unreadable)) continue;
    const std::string folder = entry.path().string();
    try {
      // A link is no result folder of its own: whatever it points to stays.
      const bool outside = !isLink && HasOutputsOutside(folder);
      removeFolder(folder);
      deleted.push_back(*id);
      // Counted per folder, after the removal succeeded, so it can exceed the number of deleted
      // IDs.
      if (outside) ++cleanup.OutsideCount;
    } catch (const std::system_error&) {
      failed.insert(*id);
    }
  }

  // One ID can own several folders and counts as deleted only if none of them failed. If A and B
  // are deleted and a second folder of A fails, DeletedIds is {B} and FailedCount is 1.
  std::set<std::string> listed;
  for (const std::string& id : deleted)
    if (!failed.contains(id) && listed.insert(id).second) cleanup.DeletedIds.push_back(id);
  cleanup.FailedCount = static_cast<int>(failed.size());
  return cleanup;
}

bool WorkFolders::HasOutputsOutside(const std::string& resultFolder) {
  try {
    for (const fs::directory_entry& entry : fs::directory_iterator(resultFolder))
      if (!IsRecordFileName(entry.path().filename().string())) return false;
    const auto record = SessionRepository::TryReadRecipe(resultFolder);
    if (!record) return false;
    if (record->OutputPaths)
      for (const std::string& path : *record->OutputPaths)
        if (!path.empty() && ExistsAsFileOrFolder(path)) return true;
    return record->ReportPath && !record->ReportPath->empty() && ExistsAsFileOrFolder(*record->ReportPath);
  } catch (const std::system_error&) {
    // An unreadable folder answers false, so this question alone never turns a deletion into a
    // failure.
    return false;
  }
}

}  // namespace Ruvex::UseCase
