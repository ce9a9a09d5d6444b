/*
 * Runs jobs on a fixed set of threads, taking them in the order they were queued. Submit, Close,
 * WaitIdle and the workers share one lock and one condition variable. After Close the workers
 * empty the queue and end, which lets the destructor join them.
 */
#include "Ruvex.Mcp/Protocol/CallPool.h"

#include <algorithm>

namespace Ruvex::Mcp {

CallPool::CallPool(int workers, std::size_t queueCapacity) : capacity_(std::max<std::size_t>(queueCapacity, 1)) {
  const int count = std::max(workers, 1);
  workers_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

CallPool::~CallPool() {
  Close();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

CallPool::Outcome CallPool::Submit(std::function<void()> job) {
  std::lock_guard guard(lock_);
  if (closed_) return Outcome::Closed;
  if (queue_.size() >= capacity_) return Outcome::Full;
  queue_.push_back(std::move(job));
  changed_.notify_all();
  return Outcome::Queued;
}

void CallPool::Close() {
  std::lock_guard guard(lock_);
  closed_ = true;
  changed_.notify_all();
}

bool CallPool::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, limit, [&] { return queue_.empty() && running_ == 0; });
}

// Detached workers go on using this object, so it must outlive them; the destructor then finds
// nothing to join.
void CallPool::Abandon() {
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.detach();
}

void CallPool::Work() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [&] { return closed_ || !queue_.empty(); });
    if (queue_.empty()) return;  // closed and drained
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    // Counted under the lock that emptied its place in the queue, so WaitIdle cannot miss the job
    // between the two.
    ++running_;
    changed_.notify_all();
    guard.unlock();
    try {
      job();
    } catch (...) {
      // Jobs answer their own failures; nothing may end a worker.
    }
    // Frees what the job captured, outside the lock and before the job stops counting as running.
    job = nullptr;
    guard.lock();
    --running_;
    changed_.notify_all();
  }
}

}  // namespace Ruvex::Mcp
