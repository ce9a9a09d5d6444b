/*
 * Sends the shared log lines of a run to the sink and carries out its report step. An empty sink
 * silences the log only: the report is still saved and progress still reaches its end.
 */
#include "Ruvex.UseCase/FolderRunLog.h"

#include <filesystem>

#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/DateTimeOffset.h"

using Ruvex::Localization::Loc;

namespace Ruvex::UseCase {

void FolderRunLog::Section(const LogSink& log, std::string_view key) {
  if (!log) return;
  log(LogEntry{""});
  log(LogEntry{Loc::Get(key)});
}

void FolderRunLog::Line(const LogSink& log, std::string text) {
  if (log) log(LogEntry{std::move(text)});
}

void FolderRunLog::PaintedRoots(const LogSink& log, const std::optional<std::string>& rootA,
                                const std::optional<std::string>& rootB) {
  // Without a root there would be a heading with nothing beneath it.
  if (!log || (!rootA && !rootB)) return;
  Section(log, "Log.PaintedFolders");
  if (rootA) Line(log, "  " + *rootA);
  if (rootB) Line(log, "  " + *rootB);
}

std::string FolderRunLog::WriteReport(const std::string& outputDir,
                                      const std::function<void(const std::string&)>& save,
                                      Core::Common::IProgress* progress, const LogSink& log) {
  Section(log, "Log.Reporting");
  const std::string id = Excel::OutputNaming::IdOf(outputDir);
  const std::string path =
      (std::filesystem::path(outputDir) / Excel::OutputNaming::WithId(Excel::OutputNaming::ReportFileName(), id))
          .string();
  // Runs before the path is logged and progress is completed, so if `save` throws, neither claims
  // a finished report.
  save(path);
  Line(log, "  " + path);
  if (progress) progress->Report(1.0);
  Line(log, "");
  Line(log, Loc::Format("Log.DoneWithId", id));
  return path;
}

Excel::Report::LocalDateTime FolderRunLog::LocalNow() {
  const auto now = DateTimeOffset::Now();
  // Adding the offset turns UTC into the wall-clock reading: 00:05 UTC at +09:00 gives 09:05. The
  // cast is needed because the system clock's tick may differ from 100 nanoseconds.
  return Excel::Report::LocalDateTime(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(now.Utc.time_since_epoch() + now.Offset));
}

}  // namespace Ruvex::UseCase
