#pragma once
// Collects, for the duration of one run, the sheet pairs whose alignment
// switched to the linear-memory aligner, so that the result can name them.
// The observer belongs to the calling run only (a run-context value), so
// concurrent tool calls keep separate lists. Make it on the thread that runs
// the comparison and let it end there.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Mcp::Sessions {

class LowMemoryCollector {
 public:
  using SheetPair = std::pair<std::string, std::string>;

  LowMemoryCollector();
  LowMemoryCollector(const LowMemoryCollector&) = delete;
  LowMemoryCollector& operator=(const LowMemoryCollector&) = delete;
  ~LowMemoryCollector() { Dispose(); }

  // (sheet A, sheet B) in arrival order.
  std::vector<SheetPair> Pairs() const;
  // Ends the observation; the observer set before comes back.
  void Dispose() noexcept { binding_.Dispose(); }

 private:
  struct Collected {
    mutable std::mutex lock;
    std::vector<SheetPair> pairs;
  };
  std::shared_ptr<Collected> collected_;
  Core::Common::RunBinding binding_;
};

}  // namespace Ruvex::Mcp::Sessions
