#pragma once
// The memory limit of the control group the process runs in. In a container
// or a systemd slice the machine's /proc/meminfo tells the host's memory, not
// what the process may use; the group's limit (the lowest on the way from the
// process's group up to the root, cgroup v2 or v1) is what counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Core::Common::Platform {

struct CgroupMemory {
  std::uint64_t Limit = 0;  // bytes the group may use
  std::uint64_t Used = 0;   // bytes it uses now, less file cache the kernel can drop
  std::uint64_t Room() const noexcept { return Limit > Used ? Limit - Used : 0; }

  // The limit that applies to this process, absent when none does.
  static std::optional<CgroupMemory> OfThisProcess();
  // The same from the text of /proc/self/cgroup and the folder the cgroup
  // file systems are mounted under (for tests: a folder made up to look so).
  static std::optional<CgroupMemory> Read(std::string_view selfCgroup, const std::string& mountRoot);
};

}  // namespace Ruvex::Core::Common::Platform
