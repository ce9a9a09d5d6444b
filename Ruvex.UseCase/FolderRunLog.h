#pragma once
// The log sections, painted-folder lines and report step that folder and tree
// runs share.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.UseCase/LogEntry.h"

namespace Ruvex::UseCase {

class FolderRunLog {
 public:
  // An empty line and the heading of `key`.
  static void Section(const LogSink& log, std::string_view key);
  static void Line(const LogSink& log, std::string text);
  // "Saved the files with differences highlighted…" and the output roots.
  static void PaintedRoots(const LogSink& log, const std::optional<std::string>& rootA,
                           const std::optional<std::string>& rootB);
  // Names the report in the result folder, has `save` write it there, logs it
  // and ends the progress; returns its path.
  static std::string WriteReport(const std::string& outputDir, const std::function<void(const std::string&)>& save,
                                 Core::Common::IProgress* progress, const LogSink& log);
  // The current wall-clock time of this machine.
  static Excel::Report::LocalDateTime LocalNow();
};

}  // namespace Ruvex::UseCase
