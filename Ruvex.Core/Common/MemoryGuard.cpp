#include "Ruvex.Core/Common/MemoryGuard.h"

#include "Ruvex.Core/Common/Platform/CgroupMemory.h"
#include "Ruvex.Core/Common/Platform/LargeBlockCache.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

namespace Ruvex::Core::Common {

namespace {
std::atomic<std::int64_t> availableOverride{-1};
std::atomic<std::int64_t> totalOverride{-1};

constexpr std::uint64_t MinimumReserve = 64ull << 20;

// A line of /proc/meminfo, in bytes.
std::optional<std::uint64_t> ReadMemInfo(std::string_view name) {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    std::getline(in, unit);
    if (key.size() == name.size() + 1 && key.starts_with(name) && key.back() == ':') return kib * 1024;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Lower(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
  if (a && b) return std::min(*a, *b);
  return a ? a : b;
}
}  // namespace

InsufficientMemoryException::InsufficientMemoryException(std::uint64_t requested, std::uint64_t available)
    : requested_(requested), available_(available) {
  std::ostringstream text;
  text << "Not enough memory: " << requested << " bytes requested, " << available << " bytes available.";
  message_ = text.str();
}

std::optional<std::uint64_t> MemoryGuard::AvailableBytes() {
  const std::int64_t forced = availableOverride.load(std::memory_order_relaxed);
  if (forced >= 0) return static_cast<std::uint64_t>(forced);
  const auto group = Platform::CgroupMemory::OfThisProcess();
  const auto available = Lower(ReadMemInfo("MemAvailable"), group ? std::optional(group->Room()) : std::nullopt);
  // Freed large blocks kept for reuse are ours to hand out again.
  if (!available) return available;
  return *available + Platform::LargeBlockCache::Shared().KeptBytes();
}

std::optional<std::uint64_t> MemoryGuard::TotalBytes() {
  const std::int64_t forced = totalOverride.load(std::memory_order_relaxed);
  if (forced >= 0) return static_cast<std::uint64_t>(forced);
  const auto group = Platform::CgroupMemory::OfThisProcess();
  return Lower(ReadMemInfo("MemTotal"), group ? std::optional(group->Limit) : std::nullopt);
}

void MemoryGuard::EnsureAvailable(std::uint64_t bytes) {
  const auto available = AvailableBytes();
  if (!available) return;  // nothing to judge by: let the allocation itself decide
  const std::uint64_t reserve = std::max(MinimumReserve, *available / 10);
  if (*available < reserve || bytes > *available - reserve) throw InsufficientMemoryException(bytes, *available);
}

MemoryGuard::AvailableOverride::AvailableOverride(std::uint64_t bytes)
    : previous_(availableOverride.exchange(static_cast<std::int64_t>(bytes))) {}

MemoryGuard::AvailableOverride::~AvailableOverride() { availableOverride.store(previous_); }

MemoryGuard::TotalOverride::TotalOverride(std::uint64_t bytes)
    : previous_(totalOverride.exchange(static_cast<std::int64_t>(bytes))) {}

MemoryGuard::TotalOverride::~TotalOverride() { totalOverride.store(previous_); }

}  // namespace Ruvex::Core::Common
