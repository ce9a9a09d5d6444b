#include "Ruvex.Mcp/Sessions/LowMemoryCollector.h"

#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"

namespace Ruvex::Mcp::Sessions {

LowMemoryCollector::LowMemoryCollector() : collected_(std::make_shared<Collected>()) {
  // Events may be raised on the run's worker threads.
  binding_ = Core::Comparison::LowMemoryFallback::Observe(
      [collected = collected_](const Core::Comparison::LowMemoryFallbackEvent& event) {
        std::lock_guard lock(collected->lock);
        collected->pairs.emplace_back(event.SheetA, event.SheetB);
      });
}

std::vector<LowMemoryCollector::SheetPair> LowMemoryCollector::Pairs() const {
  std::lock_guard lock(collected_->lock);
  return collected_->pairs;
}

}  // namespace Ruvex::Mcp::Sessions
