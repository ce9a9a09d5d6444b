#include <gtest/gtest.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Common/SizedParallelism.h"

using namespace Ruvex::Core::Common;

namespace {
inline const RunSlot<std::string> kSizedRunName;
}  // namespace

TEST(SizedParallelism, ThreadsFollowTheInputBetweenTwoAndTheProcessors) {
  tbb::task_arena arena(4);
  arena.execute([] {
    struct Case {
      std::uint64_t bytes;
      int threads;
    };
    const Case cases[] = {{0, 2},
                          {SizedParallelism::BytesPerThread - 1, 2},
                          {SizedParallelism::BytesPerThread, 2},
                          {3 * SizedParallelism::BytesPerThread, 3},
                          {4 * SizedParallelism::BytesPerThread, 4},
                          {1000 * SizedParallelism::BytesPerThread, 4}};
    for (const Case& c : cases) EXPECT_EQ(SizedParallelism::ThreadsFor(c.bytes), c.threads) << c.bytes;
  });
  tbb::task_arena alone(1);
  alone.execute([] { EXPECT_EQ(SizedParallelism::ThreadsFor(0), 1); });
}

// Sized down to one thread, the work runs on the caller alone, plans itself
// for one processor, and sees the caller's run values; its result and its
// failure come out as they would unsized.
TEST(SizedParallelism, OneThreadRunsEverythingOnTheCallerUnderItsContext) {
  tbb::task_arena arena(4);
  arena.execute([] {
    auto bound = kSizedRunName.Set("run");
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<int> named{0};
    const int result = SizedParallelism::Run(1, [&] {
      EXPECT_EQ(ProcessorCount::Get(), 1);
      tbb::parallel_for(0, 1000, RunContext::Wrap([&](int) {
                          const std::lock_guard hold(lock);
                          threads.insert(std::this_thread::get_id());
                          if (const auto name = kSizedRunName.Get(); name && *name == "run") ++named;
                        }));
      return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(threads, std::set<std::thread::id>{caller});
    EXPECT_EQ(named.load(), 1000);
    EXPECT_THROW(SizedParallelism::Run(1, []() -> int { throw std::runtime_error("failed"); }), std::runtime_error);
    // As many threads as the processors: the work runs as it is.
    SizedParallelism::Run(4, [] { EXPECT_EQ(ProcessorCount::Get(), 4); });
    SizedParallelism::Run(2, [] { EXPECT_EQ(ProcessorCount::Get(), 2); });
  });
}
