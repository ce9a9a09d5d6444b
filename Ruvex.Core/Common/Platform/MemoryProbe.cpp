/*
 * Gathers the memory figures of the machine and the process's control group. Now returns the
 * installed figures if there are some, else it reads the system files afresh on every call. Read
 * works on texts passed in, so parsing does not depend on the machine's own /proc files.
 */
#include "Ruvex.Core/Common/Platform/MemoryProbe.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <sstream>

namespace Ruvex::Core::Common::Platform {

namespace {

// Points into the innermost living Override; null means the machine is asked.
std::atomic<const MemoryFigures*> installedFigures{nullptr};

std::string FileText(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<std::uint64_t> MemoryFigures::Available() const {
  if (MemAvailable && Group) return std::min(*MemAvailable, Group->Room());
  if (Group) return Group->Room();
  return MemAvailable;
}

std::optional<std::uint64_t> MemoryProbe::MemInfoBytes(std::string_view memInfo, std::string_view name) {
  for (std::size_t at = 0; at < memInfo.size();) {
    const std::size_t end = std::min(memInfo.find('\n', at), memInfo.size());
    std::string_view line = memInfo.substr(at, end - at);
    at = end + 1;
    // The colon must follow the name directly, so a longer name that begins the same way does not
    // match.
    if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::uint64_t kib = 0;
    const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), kib);
    // The bound keeps the shift to bytes from overflowing. A matching line with a bad number ends
    // the search with no value.
    if (error != std::errc() || next == line.data() || kib > (UINT64_MAX >> 10)) return std::nullopt;
    // 1234 kB gives 1234 * 1024 = 1263616 bytes.
    return kib << 10;
  }
  return std::nullopt;
}

MemoryFigures MemoryProbe::Read(std::string_view memInfo, std::string_view selfCgroup, const std::string& cgroupRoot) {
  return {MemInfoBytes(memInfo, "MemAvailable"), MemInfoBytes(memInfo, "MemTotal"),
          CgroupMemory::Read(selfCgroup, cgroupRoot)};
}

MemoryFigures MemoryProbe::OfThisProcess() {
  return Read(FileText("/proc/meminfo"), FileText("/proc/self/cgroup"), "/sys/fs/cgroup");
}

MemoryFigures MemoryProbe::Now() {
  // Acquire pairs with the release store in Override, so a reader on another thread sees the
  // figures fully built.
  if (const MemoryFigures* installed = installedFigures.load(std::memory_order_acquire)) return *installed;
  return OfThisProcess();
}

// The address of its own member is published, so nested overrides must end in reverse order of
// creation.
MemoryProbe::Override::Override(MemoryFigures figures)
    : previous_(installedFigures.load(std::memory_order_acquire)), figures_(std::move(figures)) {
  installedFigures.store(&figures_, std::memory_order_release);
}

MemoryProbe::Override::~Override() { installedFigures.store(previous_, std::memory_order_release); }

}  // namespace Ruvex::Core::Common::Platform
