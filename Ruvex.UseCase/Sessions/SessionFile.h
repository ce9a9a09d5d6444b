#pragma once
// The bytes of a session file: one compact JSON object, UTF-8 without a
// byte-order mark, every stored property of the record written in declaration
// order (absent ones as null), date-times in ISO 8601 UTC with up to seven
// fraction digits ("2025-03-04T05:06:07.1234567Z").
//
// Reading is strict: "Id", "Kind" and "Options" must be present, other missing
// keys read as zero values, unknown keys are ignored, and anything malformed
// throws Core::Common::FormatException: a file gives a whole record or none.
// The long lists ("Rows", "Sheets") are turned into records element by
// element while the file is parsed.

#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"
#include "Ruvex.UseCase/Sessions/SessionRecord.h"

namespace Ruvex::UseCase {

class SessionFile {
 public:
  // Deepest nesting a reader accepts: folder trees of about 150 levels.
  static constexpr std::size_t MaxDepth = 512;

  // Throws ArgumentException naming "record" for options that cannot be written.
  static void RequireWritable(const SessionRecord& record);
  // With `spooled`, the record's container, rows and output paths are those
  // spooled as the run went on; its own Container, Rows and OutputPaths are
  // not read.
  static void Write(JsonWriter& out, const SessionRecord& record, SessionEntrySpool* spooled = nullptr);
  // Write in two steps: the head, from the start through "TwoWay" (what the
  // comparison decides), then the tail, from "Painted" to the end (the copies,
  // the report and the stamps).
  static void WriteHead(JsonWriter& out, const SessionRecord& record, SessionEntrySpool* spooled = nullptr);
  static void WriteTail(JsonWriter& out, const SessionRecord& record, SessionEntrySpool* spooled = nullptr);
  // None for a document holding the literal null.
  static std::optional<SessionRecord> Read(std::istream& in);

  static std::string ToText(const SessionRecord& record);
  static std::optional<SessionRecord> FromText(std::string_view text);

  // "2025-03-04T05:06:07.1234567Z", the fraction as short as the value allows.
  static std::string TimeText(SessionRecord::UtcTime time);
  // ISO 8601 with "Z" or an offset; a time without either is taken as UTC.
  static std::optional<SessionRecord::UtcTime> ParseTime(std::string_view text);
};

}  // namespace Ruvex::UseCase
