#include "Ruvex.Core/Common/ProcessorCount.h"

#include <tbb/info.h>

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
  return std::max(1, tbb::info::default_concurrency());
}

ProcessorCount::Override::Override(int count) {
  if (count < 1) throw std::out_of_range("count");
  previous_ = overrideCount.exchange(count);
}

ProcessorCount::Override::~Override() { overrideCount.store(previous_); }

}  // namespace Ruvex::Core::Common
