#pragma once
// Page faults dominate large comparisons on many virtual machines: touching a
// fresh 4 KB page can cost more than the work done on it. glibc backs its heap
// with transparent huge pages only when told so by a tunable read at start-up,
// so a program that wants it restarts itself once with the tunable set, then
// gives its children the environment it was started with.

#include <optional>
#include <string>

namespace Ruvex::Core::Common::Platform {

class HugePageHeap {
 public:
  // Called first thing in main. Returns only in the process that goes on:
  // after the restart, or at once where the restart is not wanted or fails.
  static void Start(char** argv) noexcept;

  // The tunables to restart with, or nothing: the user already chose
  // (any glibc.malloc.hugetlb setting is kept), huge pages are off, or this
  // is the restarted process.
  static std::optional<std::string> RestartTunables(const char* tunables, const char* restartMark,
                                                    const std::string& thpMode);

  // The environment variable that marks the restarted process; its value
  // keeps the caller's own tunables so they can be put back.
  static constexpr const char* MarkVariable = "RUVEX_HEAP_RESTARTED";
};

}  // namespace Ruvex::Core::Common::Platform
