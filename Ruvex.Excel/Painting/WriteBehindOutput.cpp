/*
 * Passes written bytes through a bounded queue to one worker thread that calls the sink. The
 * producer gathers bytes in pending_ without a lock; the queue, the spare blocks and the flags are
 * shared under mutex_. A sink failure is kept and rethrown to the producer by its next Push or by
 * Finish.
 */
#include "Ruvex.Excel/Painting/WriteBehindOutput.h"

namespace Ruvex::Excel {

WriteBehindOutput::WriteBehindOutput(Sink sink) : sink_(std::move(sink)) {
  pending_.reserve(kBlock);
  // Started last, when the members that Drain uses are ready.
  worker_ = std::thread([this] { Drain(); });
}

WriteBehindOutput::~WriteBehindOutput() {
  if (!finished_) {
    {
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
    std::string block;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !blocks_.empty() || closing_; });
      // Closing alone does not end the loop: queued blocks are still written unless the output was
      // abandoned.
      if (abandoned_ || failure_ || blocks_.empty()) return;
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    changed_.notify_all();
    try {
      sink_(block.data(), block.size());
    } catch (...) {
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      blocks_.clear();
      changed_.notify_all();
      return;
    }
    block.clear();
    std::lock_guard lock(mutex_);
    if (spare_.size() < kBlocks) spare_.push_back(std::move(block));
  }
}

void WriteBehindOutput::Push(std::string block) {
  std::unique_lock lock(mutex_);
  // Waiting on failure_ too keeps the producer from blocking once the worker has gone.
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
  if (pending_.size() >= kBlock) {
    Push(std::move(pending_));
    pending_ = Spare();
    pending_.reserve(kBlock);
  }
}

void WriteBehindOutput::Take(std::string& buffer) {
  if (buffer.empty()) return;
  // Earlier bytes must be queued before the buffer to keep their order.
  if (!pending_.empty()) {
    Push(std::move(pending_));
    pending_ = std::string();
  }
  // The writer's buffer goes as it is; it gets an emptied one back.
  std::string block = Spare();
  block.swap(buffer);
  Push(std::move(block));
}

void WriteBehindOutput::Finish() {
  if (finished_) return;
  if (!pending_.empty()) Push(std::move(pending_));
  // Set before Stop, so the destructor does not join a second time.
  finished_ = true;
  Stop();
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace Ruvex::Excel
