#include "Ruvex.UseCase/Sessions/PendingRecord.h"

#include <memory>
#include <utility>

#include "Ruvex.UseCase/Sessions/SessionFile.h"

namespace Ruvex::UseCase {

namespace {

constexpr unsigned kFileMode = 0600;
constexpr std::size_t kChunkBytes = 1 << 16;

}  // namespace

PendingRecord::PendingRecord(SessionRecord record, const std::string& path)
    : record_(std::move(record)),
      file_(path, kFileMode),
      writer_([this](std::string_view chunk) { file_.Write(chunk); }, kChunkBytes) {
  record_.FormatVersion = SessionRecord::CurrentFormatVersion;
  SessionFile::WriteHead(writer_, record_);
  writer_.Flush();
  // The long lists are on their way to the disk while the run goes on, and
  // the record needs them no more.
  file_.StartWriteback();
  record_.Sheets = std::make_shared<const std::vector<SheetSnapshot>>();
  record_.Rows = nullptr;
  record_.Container = nullptr;
}

void PendingRecord::Finish(std::vector<std::string> outputPaths, std::optional<std::string> reportPath) {
  record_.OutputPaths = std::make_shared<const std::vector<std::string>>(std::move(outputPaths));
  record_.ReportPath = std::move(reportPath);
  SessionFile::WriteTail(writer_, record_.Stamped());
  writer_.Flush();
  file_.Commit();
}

}  // namespace Ruvex::UseCase
