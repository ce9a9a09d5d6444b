#include "Ruvex.Core/Common/Platform/HugePageHeap.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace Ruvex::Core::Common::Platform {

namespace {

constexpr std::string_view HugeTunable = "glibc.malloc.hugetlb";
constexpr std::string_view HugeSetting = "glibc.malloc.hugetlb=1";
// Marks "no tunables at all" apart from "empty tunables".
constexpr std::string_view NoTunables = "-";
constexpr std::string_view KeptTunables = "+";

std::string ReadThpMode() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RestoreCallerTunables(const char* mark) {
  const std::string_view kept(mark);
  if (kept.starts_with(KeptTunables))
    ::setenv("GLIBC_TUNABLES", std::string(kept.substr(KeptTunables.size())).c_str(), 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
  ::unsetenv(HugePageHeap::MarkVariable);
}

// Freed memory stays in the heap for the next allocation instead of going back
// to the system, which would fault it in afresh (and clear it) when asked for
// again: a comparison frees and allocates hundreds of megabytes between its
// phases. Blocks up to the largest threshold glibc allows come from the heap.
// All threads share the one heap: memory that a worker thread frees serves
// the next phase on any thread, where a heap per thread would keep it for that
// thread alone and grow the others a page at a time (a comparison took eight
// times the page faults so). A setting the caller made through the tunables
// stands.
void KeepFreedMemory(const char* callerTunables) noexcept {
  const std::string_view tunables = callerTunables ? callerTunables : "";
  if (tunables.find("glibc.malloc.mmap_threshold") == std::string_view::npos)
    ::mallopt(M_MMAP_THRESHOLD, HugePageHeap::HeapBlockLimit);
  if (tunables.find("glibc.malloc.trim_threshold") == std::string_view::npos)
    ::mallopt(M_TRIM_THRESHOLD, HugePageHeap::TrimThreshold);
  if (tunables.find("glibc.malloc.arena_max") == std::string_view::npos) ::mallopt(M_ARENA_MAX, 1);
}

}  // namespace

std::optional<std::string> HugePageHeap::RestartTunables(const char* tunables, const char* restartMark,
                                                         const std::string& thpMode) {
  if (restartMark != nullptr) return std::nullopt;
  if (tunables != nullptr && std::string_view(tunables).find(HugeTunable) != std::string_view::npos)
    return std::nullopt;
  // "[never]" (or no such file: no transparent huge pages at all).
  if (thpMode.find("[always]") == std::string::npos && thpMode.find("[madvise]") == std::string::npos)
    return std::nullopt;
  if (tunables == nullptr || *tunables == '\0') return std::string(HugeSetting);
  return std::string(tunables) + ":" + std::string(HugeSetting);
}

void HugePageHeap::Start(char** argv) noexcept {
  try {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const char* mark = std::getenv(MarkVariable);
    if (mark != nullptr) {
      RestoreCallerTunables(mark);
      KeepFreedMemory(std::getenv("GLIBC_TUNABLES"));
      return;
    }
    const auto restart =
        argv == nullptr || argv[0] == nullptr ? std::nullopt : RestartTunables(tunables, mark, ReadThpMode());
    if (!restart) {
      KeepFreedMemory(tunables);
      return;
    }
    const std::string kept = tunables == nullptr ? std::string(NoTunables) : std::string(KeptTunables) + tunables;
    ::setenv(MarkVariable, kept.c_str(), 1);
    ::setenv("GLIBC_TUNABLES", restart->c_str(), 1);
    ::execv("/proc/self/exe", argv);
    // Restart failed: go on as we are.
    RestoreCallerTunables(kept.c_str());
    KeepFreedMemory(std::getenv("GLIBC_TUNABLES"));
  } catch (...) {
  }
}

}  // namespace Ruvex::Core::Common::Platform
