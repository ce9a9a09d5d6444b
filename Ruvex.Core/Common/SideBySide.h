#pragma once
// Two long jobs at once: one on the calling thread, the other on a pool
// thread. Where the caller finishes first it sleeps until the other is done.
// Waiting in the pool instead keeps it busy: a thread from outside the pool
// yields up to a thousand times before it sleeps, and every parallel region
// the other job starts wakes it to yield again (a comparison's solves made it
// yield some 20,000 times). A job no pool thread has taken by then is run by
// the caller, so a pool without free threads still finishes.
//
// Each job runs isolated: a thread waiting inside one never picks up the
// other whole, which would hold up the job it waits in until the other ends.
// Both run under the caller's run context.

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <exception>
#include <semaphore>

#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Core::Common {

class SideBySide {
 public:
  // Returns when both have ended; raises `here`'s failure first, then `aside`'s.
  template <class Here, class Aside>
  static void Run(Here&& here, Aside&& aside);
};

template <class Here, class Aside>
void SideBySide::Run(Here&& here, Aside&& aside) {
  std::atomic<bool> claimed{false};
  std::binary_semaphore ended{0};
  std::exception_ptr failureHere, failureAside;
  auto runAside = [&] {
    try {
      tbb::this_task_arena::isolate([&] { aside(); });
    } catch (...) {
      failureAside = std::current_exception();
    }
  };
  tbb::task_group group;
  group.run(RunContext::Wrap([&] {
    if (claimed.exchange(true)) return;
    runAside();
    ended.release();
  }));
  try {
    tbb::this_task_arena::isolate([&] { here(); });
  } catch (...) {
    failureHere = std::current_exception();
  }
  if (claimed.exchange(true))
    ended.acquire();
  else
    runAside();
  // The task itself may still be returning.
  group.wait();
  if (failureHere) std::rethrow_exception(failureHere);
  if (failureAside) std::rethrow_exception(failureAside);
}

}  // namespace Ruvex::Core::Common
