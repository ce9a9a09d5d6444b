/*
 * Judges a planned allocation by the memory now available, less a reserve. An override, shared by
 * the whole process, replaces the measured figure while it is set.
 */
#include "Ruvex.Core/Common/MemoryGuard.h"

#include "Ruvex.Core/Common/Platform/LargeBlockCache.h"
#include "Ruvex.Core/Common/Platform/MemoryProbe.h"

#include <algorithm>
#include <atomic>
#include <sstream>

namespace Ruvex::Core::Common {

namespace {
std::atomic<std::int64_t> availableOverride{-1};

constexpr std::uint64_t MinimumReserve = 64ull << 20;
}  // namespace

InsufficientMemoryException::InsufficientMemoryException(std::uint64_t requested, std::uint64_t available)
    : requested_(requested), available_(available) {
  std::ostringstream text;
  text << "Not enough memory: " << requested << " bytes requested, " << available << " bytes available.";
  message_ = text.str();
}

std::optional<std::uint64_t> MemoryGuard::AvailableBytes() {
  const std::int64_t forced = availableOverride.load(std::memory_order_relaxed);
  // Negative means no override, so an override of 0 bytes still counts.
  if (forced >= 0) return static_cast<std::uint64_t>(forced);
  const auto available = Platform::MemoryProbe::Now().Available();
  // Freed large blocks kept for reuse are ours to hand out again.
  if (!available) return available;
  return *available + Platform::LargeBlockCache::Shared().KeptBytes();
}

void MemoryGuard::EnsureAvailable(std::uint64_t bytes) {
  const auto available = AvailableBytes();
  if (!available) return;  // nothing to judge by: let the allocation itself decide
  // With 1000 MiB available the reserve is 100 MiB and 900 may be requested; with 320 MiB it is
  // 64, leaving 256.
  const std::uint64_t reserve = std::max(MinimumReserve, *available / 10);
  // The first test keeps the unsigned subtraction from wrapping when less than the reserve is
  // available.
  if (*available < reserve || bytes > *available - reserve) throw InsufficientMemoryException(bytes, *available);
}

// Remembers the value it replaces, so overrides nest if they are destroyed in reverse order.
MemoryGuard::AvailableOverride::AvailableOverride(std::uint64_t bytes)
    : previous_(availableOverride.exchange(static_cast<std::int64_t>(bytes))) {}

MemoryGuard::AvailableOverride::~AvailableOverride() { availableOverride.store(previous_); }

}  // namespace Ruvex::Core::Common
