#pragma once
// Guards against allocations whose size comes from input. On Linux an
// over-large allocation can succeed and the process be killed later, so
// readers that grow with the input ask, now and then, whether what they hold
// still fits: in the memory the system (or the process's cgroup) has
// available, and in the budget of the read they belong to. If not, they fail
// with InsufficientMemoryException (a std::bad_alloc), the out-of-memory path
// every caller already handles; the runners report it as the workbook's
// "Not enough memory".

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Ruvex.Core/Common/Platform/HugePageHeap.h"
#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Excel::Formats {

class MemoryBudget {
 public:
  // What is left for everything else the process and the system need.
  static constexpr std::uint64_t MarginBytes = 256ull << 20;

  // Bytes still available to this process (the cgroup's room included), or a
  // large value when that cannot be read.
  static std::uint64_t Available();
  // Throws InsufficientMemoryException when `bytes` more would not fit.
  static void Ensure(std::uint64_t bytes);
  // What a read may still take: the available memory, and no more than what
  // is left of the current read's budget. Room reserved up front must fit.
  static std::uint64_t Room();
  // Asks the system to back a large, freshly reserved block with huge pages:
  // on machines where every page fault is costly, filling millions of cells
  // is otherwise dominated by faults. Only a hint; harmless where unsupported.
  static void PreferHugePages(void* data, std::size_t bytes) noexcept;
};

// The memory the reading of one comparison may keep, shared by every book it
// reads (both sides read side by side, or a folder run's file pair): what the
// machine can give when the reading begins (the kernel's available memory, or
// less under a cgroup limit), less a tenth kept free. Each book counts against
// it what its model holds and, for every cell read, what comparing the cell
// will take later, so that the books together leave room for their
// comparison. A hostile file of millions of tiny items fails at the budget,
// long before the machine runs short.
class ReadBudget {
 public:
  static constexpr std::uint64_t MinimumLimit = 64ull << 20;

  // What comparing one cell read takes beyond what the reader counts for it
  // (its position and short text). Measured on the 1,000,000 x 20 pair of
  // bench/CliRunBench (HostileInputBench's BM_ComparisonBytesPerCell): the
  // whole run, painted copies and report included, peaks at 63.6 bytes per
  // cell of both books, 24.1 of which the readers count.
  static constexpr std::uint64_t ComparisonBytesPerCell = 40;

  explicit ReadBudget(std::uint64_t limit) : limit_(limit) {}
  // The limit of a budget opened now: LimitFor the available memory.
  static std::uint64_t DefaultLimit();
  // `available` less a tenth (at least 64 MiB), and at least MinimumLimit;
  // unlimited when the available memory is unknown.
  static std::uint64_t LimitFor(std::optional<std::uint64_t> available);
  // The budget of the read running on this thread (or in the run that
  // started this task); null outside a read.
  static std::shared_ptr<const ReadBudget> Current();

  std::uint64_t Limit() const noexcept { return limit_; }
  std::uint64_t Charged() const noexcept { return charged_.load(std::memory_order_relaxed); }
  std::uint64_t Left() const noexcept {
    const std::uint64_t charged = Charged();
    return limit_ > charged ? limit_ - charged : 0;
  }
  // Counts `bytes` more against the budget; InsufficientMemoryException (and
  // nothing counted) when they would pass it.
  void Charge(std::uint64_t bytes) const;
  // Counts `bytes` more without a check.
  void Record(std::uint64_t bytes) const noexcept { charged_.fetch_add(bytes, std::memory_order_relaxed); }
  // Counts `bytes` less: memory a reader has given back.
  void Release(std::uint64_t bytes) const noexcept { charged_.fetch_sub(bytes, std::memory_order_relaxed); }

  // Opens a budget on the calling thread, unless one is open already: a
  // runner opens one for all the books of a comparison, and every read it
  // makes (on any thread that carries its run context) shares it.
  class Scope {
   public:
    Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Core::Common::RunBinding binding_;
  };

  // Reads opened while it lives get `bytes` as their budget (for tests).
  class LimitOverride {
   public:
    explicit LimitOverride(std::uint64_t bytes);
    ~LimitOverride();
    LimitOverride(const LimitOverride&) = delete;
    LimitOverride& operator=(const LimitOverride&) = delete;

   private:
    std::int64_t previous_;
  };

 private:
  std::uint64_t limit_;
  mutable std::atomic<std::uint64_t> charged_{0};
};

// Counts what a reader holds: charges its growth to the read's budget every
// megabyte and checks the available memory every `checkEvery` bytes. What a
// reader holds is counted as the allocator takes it (see HeapFootprint): a
// vector's elements as they come, and the block it leaves when it moves to a
// larger one. The heap keeps a small block it is given back, so that stays
// counted; a large one (a mapping of its own) goes back to the system, and
// counts only while the elements move, when both blocks are held.
class GrowthGuard {
 public:
  explicit GrowthGuard(std::uint64_t checkEvery = 64ull << 20);
  ~GrowthGuard();
  GrowthGuard(const GrowthGuard&) = delete;
  GrowthGuard& operator=(const GrowthGuard&) = delete;

  void Add(std::uint64_t bytes) {
    total_ += bytes;
    if (total_ >= next_) Check();
  }
  // Memory the reader no longer holds.
  void Release(std::uint64_t bytes) noexcept;
  // Before one more element goes into `v`.
  template <class T>
  void BeforeAppend(const std::vector<T>& v) {
    if (v.size() == v.capacity()) Left(v.capacity() * sizeof(T));
    Add(sizeof(T));
  }
  // Before `v` makes room for `n` elements (the room itself takes memory only
  // as elements come).
  template <class T>
  void BeforeReserve(const std::vector<T>& v, std::size_t n) {
    if (n > v.capacity()) Left(v.capacity() * sizeof(T));
  }
  std::uint64_t Total() const noexcept { return total_; }

 private:
  static constexpr std::uint64_t kChargeStep = 1ull << 20;
  void Check();
  // A block of `bytes` that a vector leaves for a larger one.
  void Left(std::uint64_t bytes) {
    Add(bytes);
    if (bytes > static_cast<std::uint64_t>(Core::Common::Platform::HugePageHeap::HeapBlockLimit)) Release(bytes);
  }

  std::shared_ptr<const ReadBudget> budget_;
  std::uint64_t every_;
  std::uint64_t total_ = 0;
  std::uint64_t charged_ = 0;
  std::uint64_t next_ = 0;
  std::uint64_t nextAvailable_ = 0;
};

}  // namespace Ruvex::Excel::Formats
