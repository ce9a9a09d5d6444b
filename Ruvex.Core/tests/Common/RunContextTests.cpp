/*
 * Binds values to typed slots and follows them through threads, TBB tasks and captured snapshots.
 * A binding holds until it is disposed or destroyed; Wrap carries the starter's values into a
 * task, and a RunScope swaps a whole captured context in and out. The two slots are shared by the
 * tests, so each test has to leave them unbound.
 */
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <string>
#include <thread>

#include "Ruvex.Core/Common/RunContext.h"

using namespace Ruvex::Core::Common;

namespace {
inline const RunSlot<std::string> kName;
inline const RunSlot<int> kNumber;

// Get returns null for an unbound slot, so a fallback of "-" shows absence without dereferencing
// it.
std::string NameOr(std::string fallback) {
  const auto v = kName.Get();
  return v ? *v : fallback;
}
}  // namespace

TEST(RunContext, BindingsRestoreTheirOwnSlotOnceInAnyOrder) {
  EXPECT_EQ(kName.Get(), nullptr);
  {
    auto outer = kName.Set("outer");
    auto number = kNumber.Set(7);
    {
      auto inner = kName.Set("inner");
      EXPECT_EQ(NameOr("-"), "inner");
      inner.Dispose();
      EXPECT_EQ(NameOr("-"), "outer");
      kName.Set("leaked").Dispose();  // a temporary binding restores at once
      EXPECT_EQ(NameOr("-"), "outer");
      inner.Dispose();  // a second disposal changes nothing
      EXPECT_EQ(NameOr("-"), "outer");
    }
    // Disposing out of order restores only the disposed slot.
    outer.Dispose();
    // The number was bound after the name and is still open, so bindings need not end in reverse
    // order.
    EXPECT_EQ(NameOr("-"), "-");
    ASSERT_NE(kNumber.Get(), nullptr);
    EXPECT_EQ(*kNumber.Get(), 7);
  }
  EXPECT_EQ(kNumber.Get(), nullptr);
}

TEST(RunContext, TasksSeeTheStartersValuesAndTheirChangesStayInside) {
  auto bound = kName.Set("run-1");
  std::string seenInThread, seenAfterChange;
  // Wrap is called here, on the starting thread, while "run-1" is bound; the worker itself has no
  // binding to read.
  std::thread worker(RunContext::Wrap([&] {
    seenInThread = NameOr("-");
    auto changed = kName.Set("changed-in-task");
    seenAfterChange = NameOr("-");
  }));
  worker.join();
  EXPECT_EQ(seenInThread, "run-1");
  EXPECT_EQ(seenAfterChange, "changed-in-task");
  EXPECT_EQ(NameOr("-"), "run-1");

  // A thread started without the context sees nothing.
  std::string bare;
  std::thread([&] { bare = NameOr("-"); }).join();
  EXPECT_EQ(bare, "-");
}

TEST(RunContext, ParallelRunsOnAThreadPoolKeepTheirOwnValues) {
  std::atomic<int> wrong{0};
  // Both runs use the same slot at the same time, and the pool's workers can serve either loop. A
  // value left behind on a worker would show up as the other run's name, or as "-".
  const auto run = [&](const std::string& name) {
    auto bound = kName.Set(name);
    tbb::parallel_for(0, 2000, RunContext::Wrap([&](int) {
                        if (NameOr("-") != name) ++wrong;
                      }));
    if (NameOr("-") != name) ++wrong;
  };
  std::thread a(run, "A"), b(run, "B");
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(RunContext, ScopeInstallsACapturedContextAndRestoresTheThreadsOwn) {
  RunContext captured;
  {
    auto bound = kNumber.Set(1);
    // The snapshot is used after its binding has ended, so it must keep the value 1 itself.
    captured = RunContext::Capture();
  }
  auto mine = kNumber.Set(2);
  {
    RunScope scope(captured);
    EXPECT_EQ(*kNumber.Get(), 1);
  }
  EXPECT_EQ(*kNumber.Get(), 2);
}

TEST(RunContext, NestedScopesRestoreInOrderAndUndoBindingsLeftOpenInside) {
  RunContext first, second;
  {
    auto one = kNumber.Set(1);
    first = RunContext::Capture();
    auto two = kName.Set("two");
    // The second snapshot holds number 1 and name "two"; the first, taken before the name was
    // bound, holds the number alone.
    second = RunContext::Capture();
  }
  auto mine = kNumber.Set(9);
  const RunContext before = RunContext::Capture();
  {
    RunScope outer(first);
    EXPECT_EQ(RunContext::Capture(), first);  // the same snapshot, not a copy of its values
    {
      RunScope inner(second);
      EXPECT_EQ(NameOr("-"), "two");
      auto open = kName.Set("left open");  // disposed only after the scope ends
      EXPECT_EQ(NameOr("-"), "left open");
      {
        RunScope innermost(first);
        // Installing a context replaces the whole set and does not merge: the name bound outside
        // is hidden because the first snapshot has none.
        EXPECT_EQ(NameOr("-"), "-");
      }
      EXPECT_EQ(NameOr("-"), "left open");
      open.Dispose();
      EXPECT_EQ(NameOr("-"), "two");
      open = kName.Set("dropped with the scope");
      // Assigning an empty binding ends the one held, which uncovers "two" from the installed
      // snapshot.
      open = RunBinding();  // disposed here, inside
      EXPECT_EQ(NameOr("-"), "two");
    }
    EXPECT_EQ(*kNumber.Get(), 1);
    EXPECT_EQ(NameOr("-"), "-");
    auto inside = kNumber.Set(5);
    EXPECT_EQ(*kNumber.Get(), 5);
    inside.Dispose();
  }
  EXPECT_EQ(RunContext::Capture(), before);
  EXPECT_EQ(*kNumber.Get(), 9);
}
