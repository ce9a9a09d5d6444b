#pragma once
// The worker threads that run tool calls, so that a slow call (a comparison)
// does not hold up the next one. Few workers: a comparison is parallel inside
// already, so more concurrent calls would only share the same processors. The
// queue is bounded too: a call beyond it is turned away at once rather than
// held in memory or left blocking the reader (which must keep seeing pings,
// cancellations and the end of the input).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Ruvex::Mcp {

class CallPool {
 public:
  CallPool(int workers, std::size_t queueCapacity);
  ~CallPool();
  CallPool(const CallPool&) = delete;
  CallPool& operator=(const CallPool&) = delete;

  enum class Outcome { Queued, Full, Closed };
  // Queues the job unless the queue is full or the pool closed.
  // A job must not throw; one that does is ended there.
  Outcome Submit(std::function<void()> job);
  // Takes no more jobs; the queued ones still run.
  void Close();
  // True once nothing is queued or running; false when the limit passed first.
  bool WaitIdle(std::chrono::milliseconds limit);
  // Lets the workers run on without waiting for them (the process is about to end).
  void Abandon();

 private:
  void Work();

  std::size_t capacity_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool closed_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace Ruvex::Mcp
