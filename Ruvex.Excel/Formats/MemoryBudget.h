#pragma once
// Guards against allocations whose size comes from input. On Linux an
// over-large allocation can succeed and the process be killed later, so
// readers that grow with the input ask, now and then, whether what they hold
// still fits in the memory the system has available; if not, they fail with
// std::bad_alloc, the out-of-memory path every caller already handles.

#include <cstddef>
#include <cstdint>

namespace Ruvex::Excel::Formats {

class MemoryBudget {
 public:
  // Bytes the system reports as available (MemAvailable), or a large value
  // when that cannot be read.
  static std::uint64_t Available();
  // Throws std::bad_alloc when `bytes` more would not fit.
  static void Ensure(std::uint64_t bytes);
  // Asks the system to back a large, freshly reserved block with huge pages:
  // on machines where every page fault is costly, filling millions of cells
  // is otherwise dominated by faults. Only a hint; harmless where unsupported.
  static void PreferHugePages(void* data, std::size_t bytes) noexcept;
};

// Counts what a reader has grown by and checks the budget every so often.
class GrowthGuard {
 public:
  explicit GrowthGuard(std::uint64_t checkEvery = 64ull << 20) : every_(checkEvery) {}
  void Add(std::uint64_t bytes) {
    total_ += bytes;
    if (total_ >= next_) {
      MemoryBudget::Ensure(every_);
      next_ = total_ + every_;
    }
  }
  std::uint64_t Total() const noexcept { return total_; }

 private:
  std::uint64_t every_;
  std::uint64_t total_ = 0;
  std::uint64_t next_ = 0;
};

}  // namespace Ruvex::Excel::Formats
