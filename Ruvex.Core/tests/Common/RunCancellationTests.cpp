#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <atomic>

#include "Ruvex.Core/Common/RunCancellation.h"

using namespace Ruvex::Core::Common;

TEST(RunCancellation, TheBoundTokenReachesTheRunsTasksAndOnlyThem) {
  EXPECT_FALSE(RunCancellation::IsRequested());
  EXPECT_NO_THROW(RunCancellation::ThrowIfRequested());
  CancellationSource source;
  {
    auto bound = RunCancellation::Bind(source.Token());
    EXPECT_FALSE(RunCancellation::IsRequested());
    source.Cancel();
    EXPECT_THROW(RunCancellation::ThrowIfRequested(), OperationCancelled);
    // Tasks started for the run see it on whichever thread runs them.
    std::atomic<int> seen{0};
    tbb::parallel_for(0, 64, RunContext::Wrap([&](int) {
                        if (RunCancellation::IsRequested()) ++seen;
                      }));
    EXPECT_EQ(seen.load(), 64);
  }
  // Another run, and the code that bound it after the binding ends, do not.
  EXPECT_FALSE(RunCancellation::IsRequested());
  std::atomic<int> seen{0};
  tbb::parallel_for(0, 64, RunContext::Wrap([&](int) {
                      if (RunCancellation::IsRequested()) ++seen;
                    }));
  EXPECT_EQ(seen.load(), 0);
}
