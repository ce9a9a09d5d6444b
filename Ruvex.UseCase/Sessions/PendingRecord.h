#pragma once
// A session record saved in two steps, so that most of it is written while a
// run still paints its copies: the start writes the head, everything the
// comparison decides (SessionFile::WriteHead), into the unnamed file that
// becomes the record, and Finish adds the tail, what painting decided (the
// copies, the report) and the stamps, then puts the file in place. The bytes
// are those SessionRepository::Save would write at Finish; a record never
// finished leaves nothing behind.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Platform/AtomicFileWriter.h"
#include "Ruvex.UseCase/Sessions/SessionRecord.h"

namespace Ruvex::UseCase {

class PendingRecord {
 public:
  // Writes the head of `record` (made current, as Save stamps it) into a file
  // that becomes `path`. Throws what SessionFile::WriteHead throws and
  // std::system_error for file-system failures.
  PendingRecord(SessionRecord record, const std::string& path);
  PendingRecord(const PendingRecord&) = delete;
  PendingRecord& operator=(const PendingRecord&) = delete;

  // Stamps the record, writes its tail and puts the file in place; once only.
  // Throws std::system_error.
  void Finish(std::vector<std::string> outputPaths, std::optional<std::string> reportPath);

 private:
  SessionRecord record_;
  Platform::AtomicFileWriter file_;
  JsonWriter writer_;
};

}  // namespace Ruvex::UseCase
