#pragma once
// Blocks above glibc's largest mmap threshold (32 MB) are mapped by malloc on
// every request and unmapped on every free, so a run that frees an array of a
// hundred megabytes and asks for one of the same size a moment later has the
// kernel clear it again (and, with several threads, flush every processor's
// address cache as it unmaps). A 1,000,000-row comparison mapped 5.5 GB so,
// against a peak of 2.5 GB.
//
// The cache keeps the blocks freed last, up to `Limit` bytes, and hands them
// out again to a request of their size or less (cutting off the tail it does
// not need). A request that no kept block serves unmaps every kept block
// before mapping a new one. The limit is what the line arenas of a large solve
// free and take back in turn (38 MB chunks at 1,000,000 rows): a larger one
// kept blocks idle while the heap grew beside them and raised the peak of that
// comparison from 2.48 to 2.86 GB.
// Nothing here allocates through operator new: the program's operator new
// calls in.

#include <cstddef>
#include <mutex>

namespace Ruvex::Core::Common::Platform {

class LargeBlockCache {
 public:
  static constexpr std::size_t Threshold = std::size_t{32} << 20;
  static constexpr std::size_t Alignment = std::size_t{2} << 20;  // a huge page
  static constexpr std::size_t Limit = std::size_t{40} << 20;
  static constexpr int MaxLive = 4096;
  static constexpr int MaxKept = 32;

  LargeBlockCache() = default;
  ~LargeBlockCache();
  LargeBlockCache(const LargeBlockCache&) = delete;
  LargeBlockCache& operator=(const LargeBlockCache&) = delete;

  // The one cache of the process (never destroyed).
  static LargeBlockCache& Shared() noexcept;

  // A block of at least `bytes` aligned to `Alignment`, or null when the
  // system has no memory or the table of blocks is full (the caller then
  // allocates as usual). Its content is unspecified.
  void* Allocate(std::size_t bytes) noexcept;

  // Takes back a block this cache handed out and returns true; returns false
  // for any other pointer, which the caller then frees as usual.
  bool Free(void* data) noexcept;

  // Bytes of freed blocks kept for reuse: memory the process holds but could
  // give back at once.
  std::size_t KeptBytes() const noexcept;

  // Unmaps every kept block.
  void Release() noexcept;

 private:
  struct Block {
    void* Data;
    std::size_t Bytes;
  };

  static void* Map(std::size_t bytes) noexcept;
  static void Unmap(void* data, std::size_t bytes) noexcept;
  // Empties `kept_` into `out` (to be unmapped outside the lock).
  int TakeKept(Block* out) noexcept;

  mutable std::mutex lock_;
  Block live_[MaxLive] = {};
  int liveCount_ = 0;
  Block kept_[MaxKept] = {};
  int keptCount_ = 0;
  std::size_t keptBytes_ = 0;
};

}  // namespace Ruvex::Core::Common::Platform
