#pragma once
// What memory the machine can give this process now: the kernel's estimate of
// the memory available without swapping (MemAvailable of /proc/meminfo) and,
// where the process runs in a memory cgroup with a limit, the room left under
// that limit; the lower of the two counts. Tests install figures of their own
// instead of the machine's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Common/Platform/CgroupMemory.h"

namespace Ruvex::Core::Common::Platform {

struct MemoryFigures {
  std::optional<std::uint64_t> MemAvailable;  // bytes
  std::optional<std::uint64_t> MemTotal;      // bytes
  std::optional<CgroupMemory> Group;          // the tightest limit that applies

  // The lower of MemAvailable and the group's room; absent when neither is known.
  std::optional<std::uint64_t> Available() const;
};

class MemoryProbe {
 public:
  // The installed figures, or the machine's.
  static MemoryFigures Now();
  // The machine's: /proc/meminfo, /proc/self/cgroup and the cgroup file
  // systems under /sys/fs/cgroup.
  static MemoryFigures OfThisProcess();
  // The same from the texts of /proc/meminfo and /proc/self/cgroup and the
  // folder the cgroup file systems are mounted under.
  static MemoryFigures Read(std::string_view memInfo, std::string_view selfCgroup, const std::string& cgroupRoot);
  // A "Name:  1234 kB" line of /proc/meminfo, in bytes.
  static std::optional<std::uint64_t> MemInfoBytes(std::string_view memInfo, std::string_view name);

  // Makes Now() give `figures` while it lives (for tests); nests.
  class Override {
   public:
    explicit Override(MemoryFigures figures);
    ~Override();
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    const MemoryFigures* previous_;
    MemoryFigures figures_;
  };
};

}  // namespace Ruvex::Core::Common::Platform
