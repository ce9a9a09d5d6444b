/*
 * Maps comparison IDs to result folders and moves session records in and out of them. A save
 * checks the record, settles the folder, then streams JSON through a small buffer into a file that
 * becomes the record only at Commit. Reading turns a missing or malformed file into none but
 * raises denied access, so that a caller can tell the two apart. Both directions take the file
 * name from RecordFileNameOf, which keeps them in step.
 */
#include "Ruvex.UseCase/Sessions/SessionRepository.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <istream>
#include <system_error>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ComparisonId.h"
#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Common/ResultFolder.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Platform/AtomicFileWriter.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Platform/OsInfo.h"
#include "Ruvex.UseCase/Sessions/SessionFile.h"

namespace Ruvex::UseCase {

namespace {

namespace fs = std::filesystem;
using Core::Common::ComparisonId;
using Core::Common::ResultFolder;

constexpr std::size_t kStreamBufferBytes = 4096;
// Access for the owner alone; the process umask can take bits away at mkdir but cannot add any.
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

// The offset is asked for the same instant in whole seconds, and the milliseconds are kept:
// 12:00:00.250 UTC at +9 h gives 21:00:00.250.
ResultFolder::LocalTime LocalNow() {
  using namespace std::chrono;
  const auto now = floor<milliseconds>(system_clock::now());
  const auto offset = Platform::LocalUtcOffset(floor<seconds>(now));
  return ResultFolder::LocalTime(now.time_since_epoch() + offset);
}

// Creates the folder and its missing parents; only the folder itself gets the
// private mode of a result folder.
void CreateResultFolder(const std::string& folder) {
  const fs::path path(folder);
  if (fs::is_directory(path)) return;
  if (path.has_parent_path()) Platform::CreatePrivateFolders(path.parent_path().string());
  // EEXIST is accepted because another process may have made the folder since the test above.
  if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
    const int error = errno;
    throw std::system_error(error, std::generic_category(), "cannot create " + folder);
  }
}

// Raises what keeps a record from being saved, before the file system is touched.
void CheckSavable(const SessionRecord& record, std::string& id, std::optional<std::string>& suffix) {
  // A record without an ID is checked as empty text. On success `id` holds the part that names the
  // folder and `suffix` the part that selects the file.
  if (!ComparisonId::TryParse(record.Id.value_or(""), id, suffix))
    throw Core::Common::ArgumentException("record", "比較ID の形ではありません: '" + record.Id.value_or("") + "'");
  SessionFile::RequireWritable(record);
}

}  // namespace

std::optional<std::string> SessionRepository::FindResultDir(std::string_view id) const {
  std::string plainId;
  std::optional<std::string> suffix;
  if (!ComparisonId::TryParse(id, plainId, suffix)) return std::nullopt;
  // Without this test a missing root would make the directory iterator throw instead of giving
  // none.
  if (!fs::is_directory(root_)) return std::nullopt;
  const std::string ending = "-" + plainId;
  std::optional<std::string> latest;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
    const std::string name = entry.path().filename().string();
    // The name is compared first, so entries of other IDs cost no file type lookup.
    if (!name.ends_with(ending) || !entry.is_directory()) continue;
    // The ending alone is not enough: the whole name must be one that ResultFolder reads as
    // carrying this ID.
    if (ResultFolder::IdOf(name) != plainId) continue;
    // Directory order is unspecified, so the names are compared as text; the time stamp in front
    // makes the greatest name the latest.
    if (!latest || name > *latest) latest = name;
  }
  if (!latest) return std::nullopt;
  return (fs::path(root_) / *latest).string();
}

// Gives a path only; Save creates the folder.
std::string SessionRepository::NewResultDir(std::string_view id) const {
  return (fs::path(root_) / ResultFolder::Name(LocalNow(), id)).string();
}

std::optional<std::string> SessionRepository::ComparisonIdOfFolderName(std::string_view name) {
  if (auto id = ResultFolder::IdOf(name)) return id;
  // The ID of an older name is what follows its last hyphen.
  if (ResultFolder::IsLegacyName(name)) return std::string(name.substr(name.rfind('-') + 1));
  return std::nullopt;
}

std::string SessionRepository::RecordFileNameOf(const std::optional<std::string>& suffix) {
  if (!suffix) return "session.json";
  // Limits the file names to three, whatever suffix the ID check let through.
  if (*suffix != "oa" && *suffix != "ob")
    throw Core::Common::ArgumentException("suffix", "A sub-session suffix is \"oa\" or \"ob\".");
  return "session-" + *suffix + ".json";
}

void SessionRepository::Save(const SessionRecord& record, const std::optional<std::string>& folder,
                             SessionEntrySpool* spooled) const {
  std::string id;
  std::optional<std::string> suffix;
  CheckSavable(record, id, suffix);
  // A failure kept by the spool is raised here, before a folder is created.
  if (spooled) spooled->ThrowIfFailed();

  std::string target = folder.value_or("");
  if (!folder) {
    // The search uses the ID without its suffix, so a sub-session's record lands beside its
    // parent's. NewResultDir is evaluated even when a folder is found, which is harmless as it
    // creates nothing.
    target = FindResultDir(id).value_or(NewResultDir(id));
  }
  CreateResultFolder(target);

  Platform::AtomicFileWriter file((fs::path(target) / RecordFileNameOf(suffix)).string(), kFileMode);
  JsonWriter writer(
      [&](std::string_view chunk) {
        // The record of a large comparison takes seconds to write: a cancelled run stops within it.
        Core::Common::RunCancellation::ThrowIfRequested();
        file.Write(chunk);
      },
      kStreamBufferBytes);
  SessionFile::Write(writer, record, spooled);
  // Up to a buffer of text may still be waiting in the writer; committing before the flush would
  // cut off the record's end. An exception up to here, a cancellation among them, leaves Commit
  // uncalled.
  writer.Flush();
  file.Commit();
}

std::unique_ptr<PendingRecord> SessionRepository::BeginSave(SessionRecord record, const std::string& folder) {
  std::string id;
  std::optional<std::string> suffix;
  CheckSavable(record, id, suffix);
  // Unlike Save, this does not create the folder.
  if (!fs::is_directory(folder))
    throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory), "no folder " + folder);
  const auto path = (fs::path(folder) / RecordFileNameOf(suffix)).string();
  return std::make_unique<PendingRecord>(std::move(record), path);
}

std::optional<SessionRecord> SessionRepository::TryRead(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM)
      throw std::system_error(error, std::generic_category(), "cannot open " + path);
    // Other failures, such as a file removed since the stat call, count as no record.
    return std::nullopt;
  }
  // Takes over the descriptor and closes it when the function ends, also when reading throws.
  __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in, kStreamBufferBytes);
  std::istream in(&buffer);
  try {
    return SessionFile::Read(in);
  } catch (const Core::Common::FormatException&) {
    return std::nullopt;
  }
}

std::optional<SessionRecord> SessionRepository::TryReadRecipe(const std::string& resultFolder) {
  return TryRead((fs::path(resultFolder) / RecordFileNameOf(std::nullopt)).string());
}

bool SessionRepository::HasRecipe(const std::string& folder) {
  std::error_code error;
  // With an error code passed in, a folder that cannot be searched gives false instead of an
  // exception.
  return std::filesystem::is_regular_file(std::filesystem::path(folder) / RecordFileNameOf(std::nullopt), error);
}

}  // namespace Ruvex::UseCase
