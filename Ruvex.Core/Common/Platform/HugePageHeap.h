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
  // That process keeps freed memory for reuse (see the thresholds below) in
  // one heap that all its threads share.
  static void Start(char** argv) noexcept;

  // The tunables to restart with, or nothing: the user already chose
  // (any glibc.malloc.hugetlb setting is kept), huge pages are off, or this
  // is the restarted process.
  static std::optional<std::string> RestartTunables(const char* tunables, const char* restartMark,
                                                    const std::string& thpMode);

  // Blocks up to this size come from the heap rather than a mapping of their
  // own (glibc's ceiling); free memory at the heap's top is given back to the
  // system only above TrimThreshold.
  static constexpr int HeapBlockLimit = 32 << 20;
  static constexpr int TrimThreshold = 1 << 30;

  // The environment variable that marks the restarted process; its value
  // keeps the caller's own tunables so they can be put back.
  static constexpr const char* MarkVariable = "RUVEX_HEAP_RESTARTED";
};

}  // namespace Ruvex::Core::Common::Platform
