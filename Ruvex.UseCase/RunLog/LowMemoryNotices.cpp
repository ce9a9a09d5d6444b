/*
 * Turns each low-memory fallback event into a stored sheet pair, a log line and an error report.
 * The constructor registers the callback and Dispose, also run by the destructor, ends it.
 */
#include "Ruvex.UseCase/RunLog/LowMemoryNotices.h"

#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::UseCase {

using Core::Comparison::LowMemoryFallback;
using Core::Comparison::LowMemoryFallbackEvent;
using Core::Comparison::LowMemoryReason;

LowMemoryNotices::LowMemoryNotices(LogSink log) : log_(std::move(log)) {
  registration_ = LowMemoryFallback::Observe([this](const LowMemoryFallbackEvent& event) { OnFallback(event); });
}

LowMemoryNotices::~LowMemoryNotices() { Dispose(); }

void LowMemoryNotices::Dispose() noexcept { registration_.Dispose(); }

std::vector<LowMemoryNotices::SheetPair> LowMemoryNotices::Sheets() const {
  std::lock_guard lock(mutex_);
  return sheets_;
}

void LowMemoryNotices::OnFallback(const LowMemoryFallbackEvent& event) {
  {
    // The lock also covers the sink call, so notices from several threads reach the log one at a
    // time. The sink must not call Sheets(), which takes the same non-recursive mutex. The report
    // below runs after the lock is released.
    std::lock_guard lock(mutex_);
    sheets_.emplace_back(event.SheetA, event.SheetB);
    // A line of its own: the sheet's mark, added later under its key, still
    // lands on the sheet's line.
    if (log_) log_(LogEntry{"  " + Localization::Loc::Get("Log.LowMemoryFallback")});
  }
  Telemetry::ErrorReporting::Report(event.Cause, event.Reason == LowMemoryReason::OutOfMemory
                                                     ? "Compare.LowMemory.OutOfMemory"
                                                     : "Compare.LowMemory.Limit");
}

LogEntry LowMemoryNotices::PairResult(const std::string& unitKey, const std::string& text) {
  // The leading blanks separate the mark from the text already on the line that the key finds.
  return LogEntry{"  " + text, true, unitKey};
}

}  // namespace Ruvex::UseCase
