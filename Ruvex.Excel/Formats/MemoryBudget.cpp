/*
 * Limits the memory that reading may take by two measures: what the system reports as available,
 * less a margin, and a total charged to the ReadBudget of the current run. A GrowthGuard looks up
 * that budget when it is made, so the ReadBudget::Scope must exist before it; it then charges
 * growth in steps.
 */
#include "Ruvex.Excel/Formats/MemoryBudget.h"

#include <sys/mman.h>

#include <algorithm>

#include "Ruvex.Core/Common/MemoryGuard.h"

namespace Ruvex::Excel::Formats {

using Core::Common::InsufficientMemoryException;
using Core::Common::MemoryGuard;

namespace {

constexpr std::uint64_t kMarginBytes = MemoryBudget::MarginBytes;
inline const Core::Common::RunSlot<ReadBudget> kReadBudgetSlot;
// A negative value means no override; zero is a real limit.
std::atomic<std::int64_t> readLimitOverride{-1};

}  // namespace

std::uint64_t MemoryBudget::Available() { return MemoryGuard::AvailableBytes().value_or(UINT64_MAX); }

void MemoryBudget::Ensure(std::uint64_t bytes) {
  // Keep a margin for everything else the process and the system need.
  const std::uint64_t available = Available();
  // UINT64_MAX stands for an unknown amount and lets the request through.
  if (available != UINT64_MAX && bytes + kMarginBytes > available) {
    throw InsufficientMemoryException(bytes, available > kMarginBytes ? available - kMarginBytes : 0);
  }
}

std::uint64_t MemoryBudget::Room() {
  const std::uint64_t available = Available();
  std::uint64_t room = available > kMarginBytes ? available - kMarginBytes : 0;
  if (const auto budget = ReadBudget::Current()) {
    room = std::min(room, budget->Left());
  }
  return room;
}

void MemoryBudget::PreferHugePages(void* data, std::size_t bytes) noexcept {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (bytes < 4 * kHuge) return;
  // The start is rounded up and the end down to 2 MiB, so only whole huge pages inside the block
  // are advised: 9 MiB at address 3 MiB gives 4 to 12 MiB.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

std::uint64_t ReadBudget::DefaultLimit() {
  const std::int64_t forced = readLimitOverride.load(std::memory_order_relaxed);
  if (forced >= 0) return static_cast<std::uint64_t>(forced);
  return LimitFor(MemoryGuard::AvailableBytes());
}

std::uint64_t ReadBudget::LimitFor(std::optional<std::uint64_t> available) {
  if (!available) return UINT64_MAX;  // nothing to judge by: the allocations decide
  // Of 1000 MiB a tenth is held back, leaving 900; of 100 MiB the floor of 64 applies, leaving 36,
  // unless MinimumLimit is higher.
  const std::uint64_t reserve = std::max<std::uint64_t>(64ull << 20, *available / 10);
  return std::max(*available > reserve ? *available - reserve : 0, MinimumLimit);
}

std::shared_ptr<const ReadBudget> ReadBudget::Current() { return kReadBudgetSlot.Get(); }

void ReadBudget::Charge(std::uint64_t bytes) const {
  // Adding first lets concurrent charges see each other; a charge that goes over the limit is
  // taken back before the throw.
  const std::uint64_t before = charged_.fetch_add(bytes, std::memory_order_relaxed);
  if (before + bytes > limit_) {
    charged_.fetch_sub(bytes, std::memory_order_relaxed);
    throw InsufficientMemoryException(before + bytes, limit_);
  }
}

ReadBudget::Scope::Scope() {
  // A nested scope keeps the budget already bound, so inner reads count against the same limit.
  if (!Current()) binding_ = kReadBudgetSlot.Set(std::make_shared<const ReadBudget>(DefaultLimit()));
}

ReadBudget::LimitOverride::LimitOverride(std::uint64_t bytes)
    : previous_(readLimitOverride.exchange(static_cast<std::int64_t>(bytes))) {}

// Overrides nest only if they are destroyed in reverse order, as each restores the value it
// replaced.
ReadBudget::LimitOverride::~LimitOverride() { readLimitOverride.store(previous_); }

GrowthGuard::GrowthGuard(std::uint64_t checkEvery) : budget_(ReadBudget::Current()), every_(checkEvery) {}

GrowthGuard::~GrowthGuard() {
  // The uncharged rest goes through Record because Charge can throw, which a destructor must not.
  if (budget_ && total_ > charged_) budget_->Record(total_ - charged_);
}

void GrowthGuard::Release(std::uint64_t bytes) noexcept {
  total_ -= std::min(bytes, total_);
  // Only what was charged beyond the new total goes back: with 10 held and 8 charged, releasing 5
  // returns 3.
  if (charged_ > total_) {
    if (budget_) budget_->Release(charged_ - total_);
    charged_ = total_;
  }
  next_ = total_ + kChargeStep;
  nextAvailable_ = std::min(nextAvailable_, total_ + every_);
}

void GrowthGuard::Check() {
  // charged_ moves only after Charge succeeds, so a refused amount is never handed back later.
  if (budget_ && total_ > charged_) {
    budget_->Charge(total_ - charged_);
    charged_ = total_;
  }
  next_ = total_ + kChargeStep;
  if (total_ >= nextAvailable_) {
    MemoryBudget::Ensure(every_);
    nextAvailable_ = total_ + every_;
  }
}

}  // namespace Ruvex::Excel::Formats
