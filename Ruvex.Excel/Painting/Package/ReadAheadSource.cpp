/*
 * Decouples a slow byte source from its reader with a worker thread. Pump fills blocks and queues
 * them, and Read, on the caller's thread, copies bytes out of the oldest one and hands its buffer
 * back. One mutex guards the queue, the spare buffers and the flags, and one condition variable
 * signals changes in both directions; current_ and offset_ are touched by Read alone, without the
 * lock. The destructor joins the worker, so the wrapped source must outlive this object.
 */
#include "Ruvex.Excel/Painting/Package/ReadAheadSource.h"

#include <algorithm>
#include <cstring>

#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Excel {

ReadAheadSource::ReadAheadSource(Formats::ByteSource& source) : source_(source) {
  // The worker serves the run that made it: it sees that run's values, its
  // cancellation among them, as every task started for a run does.
  worker_ = std::thread(Core::Common::RunContext::Wrap([this] { Pump(); }));
}

ReadAheadSource::~ReadAheadSource() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ReadAheadSource::Pump() {
  try {
    for (;;) {
      Block block;
      {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
          block.Bytes = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      if (block.Bytes.size() < kBlock) block.Bytes.resize(kBlock);
      std::size_t& used = block.Used;
      while (used < kBlock) {
        std::size_t got = source_.Read(block.Bytes.data() + used, kBlock - used);
        if (got == 0) break;
        used += got;
      }
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || blocks_.size() < kBlocks; });
      if (stopping_) return;
      // A short last block is queued first; the end is noted on the next round, which reads
      // nothing.
      if (used == 0) {
        ended_ = true;
        changed_.notify_all();
        return;
      }
      blocks_.push_back(std::move(block));
      changed_.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
    ended_ = true;
    changed_.notify_all();
  }
}

std::size_t ReadAheadSource::Read(void* buffer, std::size_t n) {
  if (n == 0) return 0;
  // Both are 0 at the start, so the first call fetches a block too.
  if (offset_ == current_.Used) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !blocks_.empty() || ended_; });
    if (blocks_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return 0;
    }
    if (spare_.size() < kBlocks) spare_.push_back(std::move(current_.Bytes));
    current_ = std::move(blocks_.front());
    blocks_.pop_front();
    offset_ = 0;
    changed_.notify_all();
  }
  std::size_t k = std::min(n, current_.Used - offset_);
  std::memcpy(buffer, current_.Bytes.data() + offset_, k);
  offset_ += k;
  return k;
}

}  // namespace Ruvex::Excel
