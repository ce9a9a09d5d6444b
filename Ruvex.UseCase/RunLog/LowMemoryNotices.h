#pragma once
// Watches one run for sheet pairs that the alignment engine had to finish in
// its low-memory mode: a log line for each, a report to error reporting, and
// the list of those pairs for the run's result. Observes from construction
// until destruction; events of other runs never reach it.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallbackEvent.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"

namespace Ruvex::UseCase {

class LowMemoryNotices {
 public:
  using SheetPair = std::pair<std::string, std::string>;

  explicit LowMemoryNotices(LogSink log = {});
  ~LowMemoryNotices();
  LowMemoryNotices(const LowMemoryNotices&) = delete;
  LowMemoryNotices& operator=(const LowMemoryNotices&) = delete;

  // (sheet A, sheet B) of each fallback so far, in the order they came.
  std::vector<SheetPair> Sheets() const;
  void OnFallback(const Core::Comparison::LowMemoryFallbackEvent& event);
  // Ends the observation; later events go to the observer that was active before.
  void Dispose() noexcept;

  // The piece that puts a unit's mark at the end of the unit's own line.
  static LogEntry PairResult(const std::string& unitKey, const std::string& text);

 private:
  LogSink log_;
  mutable std::mutex mutex_;  // events come from the engine's worker threads
  std::vector<SheetPair> sheets_;
  Core::Common::RunBinding registration_;
};

}  // namespace Ruvex::UseCase
