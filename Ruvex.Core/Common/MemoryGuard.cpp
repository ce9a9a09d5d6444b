#include "Ruvex.Core/Common/MemoryGuard.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

namespace Ruvex::Core::Common {

namespace {
std::atomic<std::int64_t> availableOverride{-1};

constexpr std::uint64_t MinimumReserve = 64ull << 20;

std::optional<std::uint64_t> ReadMemAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return kib * 1024;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ReadNumber(const char* path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text) || text == "max") return std::nullopt;
  try {
    return std::stoull(text);
  } catch (...) {
    return std::nullopt;
  }
}

// Room left under a cgroup v2 memory limit, when the process runs under one.
std::optional<std::uint64_t> ReadCgroupRoom() {
  const auto limit = ReadNumber("/sys/fs/cgroup/memory.max");
  if (!limit) return std::nullopt;
  const auto used = ReadNumber("/sys/fs/cgroup/memory.current").value_or(0);
  return *limit > used ? *limit - used : 0;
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
  auto available = ReadMemAvailable();
  if (const auto room = ReadCgroupRoom()) available = available ? std::min(*available, *room) : *room;
  return available;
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

}  // namespace Ruvex::Core::Common
