/*
 * Checks how a comparison reports that it fell back to saving memory. A LowMemorySwitch keeps the
 * state of one sheet pair and raises an event through LowMemoryFallback, which adds the books in
 * scope and calls the observers of the current run. Observers, books and pairs are set by scope
 * objects, so their order of creation and disposal decides what an event carries and who receives
 * it.
 */
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemorySwitch.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Common::RunContext;

namespace {
// Collects events under a lock, because the threaded test raises them from several pool tasks at
// once. The mutex makes it impossible to copy, so observers capture it by reference and it must
// outlive them.
struct Seen {
  void operator()(const LowMemoryFallbackEvent& e) {
    std::lock_guard guard(lock);
    events.push_back(e);
  }
  std::mutex lock;
  std::vector<LowMemoryFallbackEvent> events;
};
}  // namespace

TEST(LowMemorySwitch, OneEventPerSheetPairAndSwitchedAxesSaveMemory) {
  Seen seen;
  auto observing = LowMemoryFallback::Observe([&](const auto& e) { seen(e); });
  LowMemorySwitch pair("Sheet1", "Sheet2");
  ComparisonOptions options;
  EXPECT_EQ(pair.SettingsFor(Axis::Row, options), std::make_pair(MemoryMode::Fast, false));

  const auto oom = std::make_exception_ptr(std::bad_alloc());
  // The first switch raises the event and fixes its reason and cause. The two later calls, one for
  // the other axis and one repeated, stay silent, so a pair is reported once.
  pair.Switched(Axis::Row, LowMemoryReason::OutOfMemory, oom);
  pair.Switched(Axis::Column, LowMemoryReason::TableLimit, nullptr);
  pair.Switched(Axis::Row, LowMemoryReason::TableLimit, nullptr);
  ASSERT_EQ(seen.events.size(), 1u);
  // No books were in scope, so both book fields are empty.
  EXPECT_EQ(seen.events[0], (LowMemoryFallbackEvent{"Sheet1", "Sheet2", LowMemoryReason::OutOfMemory, oom, std::nullopt,
                                                    std::nullopt}));
  EXPECT_EQ(pair.SettingsFor(Axis::Row, options), std::make_pair(MemoryMode::SaveMemory, true));
  EXPECT_EQ(pair.SettingsFor(Axis::Column, options), std::make_pair(MemoryMode::SaveMemory, true));
}

TEST(LowMemoryFallback, EventsNameTheBooksOfTheRun) {
  Seen seen;
  auto observing = LowMemoryFallback::Observe([&](const auto& e) { seen(e); });
  const LowMemoryFallbackEvent event{"S", "S", LowMemoryReason::TableLimit, nullptr, std::nullopt, std::nullopt};
  LowMemoryFallback::Raise(event);
  {
    // With no pair chosen, an event names the first two books, A and B. The pair set below picks O
    // and B by name from this list, so it needs the books in scope first.
    auto books = LowMemoryFallback::WithBooks({{"A", "/a.xlsx"}, {"B", "/b.xlsx"}, {"O", "/o.xlsx"}});
    LowMemoryFallback::Raise(event);
    auto pair = LowMemoryFallback::WithPair("O", "B");
    LowMemoryFallback::Raise(event);
  }
  ASSERT_EQ(seen.events.size(), 3u);
  EXPECT_EQ(seen.events[0].BookA, std::nullopt);
  EXPECT_EQ(seen.events[1].BookA, std::make_pair(std::string("A"), std::string("/a.xlsx")));
  EXPECT_EQ(seen.events[1].BookB, std::make_pair(std::string("B"), std::string("/b.xlsx")));
  EXPECT_EQ(seen.events[2].BookA, std::make_pair(std::string("O"), std::string("/o.xlsx")));
  EXPECT_EQ(seen.events[2].BookB, std::make_pair(std::string("B"), std::string("/b.xlsx")));
  EXPECT_EQ(seen.events[2].ToString(),
            "LowMemoryFallbackEvent { SheetA = S, SheetB = S, Reason = TableLimit, Cause = , "
            "BookA = (O, /o.xlsx), BookB = (B, /b.xlsx) }");

  // Books are looked up by name, so a name given twice is refused.
  EXPECT_THROW(auto b = LowMemoryFallback::WithBooks({{"A", "x"}, {"A", "y"}}), ArgumentException);
  EXPECT_THROW(auto b = LowMemoryFallback::Observe(nullptr), ArgumentException);
}

TEST(LowMemoryFallback, NestedObserversRunOuterFirstAndRestoreOnce) {
  std::vector<std::string> order;
  const LowMemoryFallbackEvent event{"S", "T", LowMemoryReason::TableLimit, nullptr, std::nullopt, std::nullopt};
  auto outer = LowMemoryFallback::Observe([&](const auto&) { order.push_back("outer"); });
  {
    auto inner = LowMemoryFallback::Observe([&](const auto&) { order.push_back("inner"); });
    LowMemoryFallback::Raise(event);
    inner.Dispose();
    // A second Dispose must do nothing; if it restored again, it could disturb the outer observer,
    // which still has to receive the next event.
    inner.Dispose();
    LowMemoryFallback::Raise(event);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer"}));
  outer.Dispose();
  LowMemoryFallback::Raise(event);
  // With both observers gone, raising is harmless and the count stays at 3.
  EXPECT_EQ(order.size(), 3u);
}

TEST(LowMemoryFallback, TwoRunsOnTwoThreadsNeverSeeEachOthersEvents) {
  // Holds back a thread that is ready early until both have been started, so that the two runs are
  // likely to overlap.
  std::atomic<bool> go{false};
  const auto run = [&](const std::string& name, Seen& seen) {
    // Registered on the run's own thread, so the observer belongs to that run's context, which
    // Wrap carries into the pool tasks.
    auto observing = LowMemoryFallback::Observe([&](const auto& e) { seen(e); });
    auto books = LowMemoryFallback::WithBooks({{"A", name + "-a"}, {"B", name + "-b"}});
    while (!go) std::this_thread::yield();
    // The engine raises from tasks on the pool, each carrying its run's context.
    tbb::parallel_for(0, 64, RunContext::Wrap([&](int i) {
                        // A new switch for each index, as one switch reports only once; this gives
                        // 64 events per run.
                        LowMemorySwitch pair(name + std::to_string(i), "x");
                        pair.Switched(Axis::Row, LowMemoryReason::TableLimit, nullptr);
                      }));
  };
  Seen first, second;
  std::thread a(run, "first", std::ref(first)), b(run, "second", std::ref(second));
  go = true;
  // Both joins must come before the events are read, since the checks below take no lock.
  a.join();
  b.join();
  for (auto [name, seen] : {std::pair<std::string, Seen*>{"first", &first}, {"second", &second}}) {
    ASSERT_EQ(seen->events.size(), 64u);
    for (const auto& e : seen->events) {
      // Tasks finish in any order, so the check is that the sheet name starts with the run's name,
      // not which index it has.
      EXPECT_EQ(e.SheetA.rfind(name, 0), 0u) << e.SheetA;
      EXPECT_EQ(e.BookA->second, name + "-a");
    }
  }
}
