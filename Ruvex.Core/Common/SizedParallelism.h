#pragma once
// Work of a known size run on as many threads as it can use. Every parallel
// step wakes the pool's idle threads, which then spin before they sleep
// again: for the small steps of a small workbook pair that costs more than
// the step itself, and more the more processors there are (a folder of 2,000
// small pairs took 13.7 s on 2 cores and 20.6 s on 15). Such work runs in an
// arena of its own with fewer threads; ProcessorCount follows the arena, so
// the work also plans itself for those threads. Results never depend on it.

#include <tbb/task_arena.h>

#include <cstdint>
#include <utility>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Core::Common {

class SizedParallelism {
 public:
  // Input bytes (of the files a step reads) that keep one more thread busy.
  static constexpr std::uint64_t BytesPerThread = std::uint64_t{256} << 10;
  // Even the smallest work keeps two: a pair's two copies are written side
  // by side, so that their waits for the disk overlap (on a busy disk one
  // thread took twice as long for the same processor time).
  static constexpr int FewestThreads = 2;

  // One thread per BytesPerThread of input, at least FewestThreads, at most the processors.
  static int ThreadsFor(std::uint64_t inputBytes) noexcept;

  // f() on at most `threads` threads (all of them when that is no fewer than
  // the processors), on the calling thread and under its run context.
  template <class F>
  static decltype(auto) Run(int threads, F&& f) {
    if (threads >= ProcessorCount::Get()) return std::forward<F>(f)();
    tbb::task_arena arena(threads < 1 ? 1 : threads, 1);
    return arena.execute(RunContext::Wrap([&f]() -> decltype(auto) { return std::forward<F>(f)(); }));
  }
};

}  // namespace Ruvex::Core::Common
