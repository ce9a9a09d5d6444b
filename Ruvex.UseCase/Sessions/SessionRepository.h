#pragma once
// The session records under one work root: finds the result folder of a
// comparison ID, writes a record into its result folder and reads records
// back. It keeps nothing but the root; every call goes to the file system.
//
// A record file is replaced in one step (written under a temporary name,
// flushed, renamed), so a reader sees the old record or the new one, never
// part of one. Nothing is built from an ID before the ID has been checked.

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Sessions/PendingRecord.h"
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"
#include "Ruvex.UseCase/Sessions/SessionRecord.h"

namespace Ruvex::UseCase {

class SessionRepository {
 public:
  explicit SessionRepository(std::string workRoot) : root_(std::move(workRoot)) {}

  const std::string& Root() const noexcept { return root_; }

  // The result folder of the ID ("3kq9", or a sub-session "3kq9-oa" for its
  // parent's folder): of the folders named "<time stamp>-<ID>", the latest.
  // None for text that is no comparison ID, a missing root or no such folder.
  // Throws std::system_error when the root cannot be listed.
  std::optional<std::string> FindResultDir(std::string_view id) const;

  // A new result folder's path for the ID: the root, the local time now and the ID.
  std::string NewResultDir(std::string_view id) const;

  // The ID a folder name carries: the 4 characters of a current name, the 8
  // hexadecimal digits of an older one; none for any other name.
  static std::optional<std::string> ComparisonIdOfFolderName(std::string_view name);

  // "session.json", or "session-oa.json" / "session-ob.json" for a sub-session;
  // throws ArgumentException naming "suffix" for any other suffix.
  static std::string RecordFileNameOf(const std::optional<std::string>& suffix);

  // Writes the record as it is (not stamped) into `folder`, or into the result
  // folder of its ID, made in the root when there is none yet. Throws
  // ArgumentException naming "record" for an ID that is no comparison ID (before
  // touching the file system) and std::system_error for file-system failures.
  // With `spooled`, the container and rows are those it holds (SessionFile::Write);
  // its kept failure is raised before anything is written.
  void Save(const SessionRecord& record, const std::optional<std::string>& folder = std::nullopt,
            SessionEntrySpool* spooled = nullptr) const;
  // Save in two steps (PendingRecord) into `folder`, which must exist: the
  // same checks come first, then std::system_error for a missing folder or a
  // file-system failure.
  static std::unique_ptr<PendingRecord> BeginSave(SessionRecord record, const std::string& folder);

  // None for no file at the path (a folder does not count), a file that cannot be
  // read, or one that is malformed or holds null. Throws std::system_error when
  // access to the file is denied.
  static std::optional<SessionRecord> TryRead(const std::string& path);
  // TryRead of the folder's "session.json".
  static std::optional<SessionRecord> TryReadRecipe(const std::string& resultFolder);
  // True when "session.json" lies directly in the folder; the file is not read.
  static bool HasRecipe(const std::string& folder);

  // Where the record of the ID lies ("session.json", or the sub-session's file
  // beside it), whether or not the file exists; none for text that is no
  // comparison ID or an ID without a result folder.
  std::optional<std::string> RecordPath(std::string_view id) const;
  // The record's "FormatVersion" without reading the whole record: none for no
  // record file, one that cannot be read or is no JSON; otherwise as the stream
  // form. Throws std::system_error when access to the file is denied.
  std::optional<int> PeekFormatVersion(std::string_view id) const;
  // Scans tokens only up to the value of the top-level "FormatVersion": that
  // value when it is a 32-bit integer, -1 for any other value or a document
  // that is no object, 0 for an object without the key. A leading byte-order
  // mark is skipped. Throws Core::Common::FormatException for malformed JSON
  // met before the answer.
  static std::optional<int> PeekFormatVersion(std::istream& in);

 private:
  std::string root_;
};

}  // namespace Ruvex::UseCase
