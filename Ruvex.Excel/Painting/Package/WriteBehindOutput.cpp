/*
 * Hands written bytes to a sink that runs on a worker thread, so the producer waits only when the
 * queue is full. Small writes gather in pending_ and whole buffers come through Take; both go
 * through Push into blocks_, which Drain empties in order. Written-out buffers return through
 * spare_ for reuse. Finish must be called to get the last bytes out and to learn of a late sink
 * failure.
 */
#include "Ruvex.Excel/Painting/Package/WriteBehindOutput.h"

#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Excel {

WriteBehindOutput::WriteBehindOutput(Sink sink) : sink_(std::move(sink)) {
  pending_.reserve(kBlock);
  // The worker serves the run that made it: it sees that run's values, its
  // cancellation among them, as every task started for a run does.
  worker_ = std::thread(Core::Common::RunContext::Wrap([this] { Drain(); }));
}

WriteBehindOutput::~WriteBehindOutput() {
  if (!finished_) {
    {
      // Without Finish, blocks still queued are dropped; the join is still needed, as destroying a
      // joinable thread terminates the process.
      std::lock_guard lock(mutex_);
      abandoned_ = true;
    }
    Stop();
  }
}

void WriteBehindOutput::Stop() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void WriteBehindOutput::Drain() {
  for (;;) {
    Block block;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !blocks_.empty() || closing_; });
      // Closing alone does not end the loop: queued blocks are written first.
      if (abandoned_ || failure_ || blocks_.empty()) return;
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    changed_.notify_all();
    try {
      sink_(block.Bytes.data(), block.Used);
    } catch (...) {
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      blocks_.clear();
      changed_.notify_all();
      return;
    }
    std::lock_guard lock(mutex_);
    if (spare_.size() < kBlocks) spare_.push_back(std::move(block.Bytes));
  }
}

void WriteBehindOutput::Push(Block block) {
  std::unique_lock lock(mutex_);
  // A failure also ends the wait, since a stopped worker would never free a slot.
  changed_.wait(lock, [&] { return blocks_.size() < kBlocks || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  blocks_.push_back(std::move(block));
  lock.unlock();
  changed_.notify_all();
}

std::string WriteBehindOutput::Spare() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  std::string block = std::move(spare_.back());
  spare_.pop_back();
  return block;
}

void WriteBehindOutput::Write(const char* data, std::size_t n) {
  pending_.append(data, n);
  if (pending_.size() >= kBlock) PushPending();
}

void WriteBehindOutput::PushPending() {
  const std::size_t used = pending_.size();
  Push({std::move(pending_), used});
  pending_ = Spare();
  pending_.clear();
  pending_.reserve(kBlock);
}

void WriteBehindOutput::Take(std::string& buffer, std::size_t used) {
  if (used == 0) return;
  // Earlier small writes must go ahead of this buffer to keep byte order.
  if (!pending_.empty()) PushPending();
  // The writer's buffer goes as it is; it gets a written-out one back.
  std::string block = Spare();
  block.swap(buffer);
  Push({std::move(block), used});
}

void WriteBehindOutput::Finish() {
  if (finished_) return;
  if (!pending_.empty()) {
    const std::size_t used = pending_.size();
    Push({std::move(pending_), used});
  }
  finished_ = true;
  Stop();
  // The worker has been joined, so failure_ can be read without the lock.
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace Ruvex::Excel
