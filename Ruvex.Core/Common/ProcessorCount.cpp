#include "Ruvex.Core/Common/ProcessorCount.h"

#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace Ruvex::Core::Common {

namespace {
std::atomic<int> overrideCount{0};
}  // namespace

int ProcessorCount::Get() {
  const int forced = overrideCount.load(std::memory_order_relaxed);
  if (forced > 0) return forced;
  // The arena the caller runs in: work sized down to fewer threads
  // (SizedParallelism) plans itself for those.
  return std::max(1, tbb::this_task_arena::max_concurrency());
}

ProcessorCount::Override::Override(int count) {
  if (count < 1) throw std::out_of_range("count");
  previous_ = overrideCount.exchange(count);
}

ProcessorCount::Override::~Override() { overrideCount.store(previous_); }

}  // namespace Ruvex::Core::Common
