/*
 * Runs two jobs at once and checks that both see the caller's run values, that the call returns
 * after both have ended, and which failure comes out. Each test runs inside an arena of one or
 * four threads, so both ways of placing the second job are covered.
 */
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Common/SideBySide.h"

using namespace Ruvex::Core::Common;

namespace {
inline const RunSlot<std::string> kRunName;

std::string RunName() {
  const auto name = kRunName.Get();
  return name ? *name : "none";
}
}  // namespace

// One thread: nobody takes the other job, the caller runs it. Four: the other
// job waits for the caller's to end, so the caller must wait for it in turn.
class SideBySideThreads : public testing::TestWithParam<int> {};

TEST_P(SideBySideThreads, RunsBothUnderTheCallersContextAndWaitsForTheLater) {
  tbb::task_arena arena(GetParam());
  arena.execute([] {
    auto bound = kRunName.Set("run");
    std::atomic<bool> hereEnded{false}, asideEnded{false};
    std::string nameHere, nameAside;
    // In the one-thread arena the first job has to run first: the second spins until hereEnded is
    // set, so the opposite order would never return.
    SideBySide::Run(
        [&] {
          nameHere = RunName();
          hereEnded = true;
        },
        [&] {
          nameAside = RunName();
          while (!hereEnded) std::this_thread::yield();
          asideEnded = true;
        });
    EXPECT_TRUE(asideEnded);
    EXPECT_EQ(nameHere, "run");
    EXPECT_EQ(nameAside, "run");
  });
}

TEST_P(SideBySideThreads, RaisesTheCallersFailureFirstAfterBothEnded) {
  tbb::task_arena arena(GetParam());
  arena.execute([] {
    std::atomic<bool> asideEnded{false};
    auto failBoth = [&] {
      SideBySide::Run([] { throw std::runtime_error("here"); },
                      [&] {
                        asideEnded = true;
                        throw std::logic_error("aside");
                      });
    };
    // Neither exception type derives from the other, so this check tells the caller's failure from
    // the other job's.
    EXPECT_THROW(failBoth(), std::runtime_error);
    // The flag lives on this stack, so Run must not throw before the other job has finished with
    // it.
    EXPECT_TRUE(asideEnded);
    EXPECT_THROW(SideBySide::Run([] {}, [] { throw std::logic_error("aside"); }), std::logic_error);
  });
}

INSTANTIATE_TEST_SUITE_P(Threads, SideBySideThreads, testing::Values(1, 4));
