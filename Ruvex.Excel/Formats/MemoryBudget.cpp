#include "Ruvex.Excel/Formats/MemoryBudget.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace Ruvex::Excel::Formats {

std::uint64_t MemoryBudget::Available() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return UINT64_MAX;
  char line[256];
  std::uint64_t kb = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "MemAvailable:", 13) == 0) {
      found = std::sscanf(line + 13, "%lu", &kb) == 1;
      break;
    }
  }
  std::fclose(f);
  return found ? kb * 1024 : UINT64_MAX;
}

void MemoryBudget::Ensure(std::uint64_t bytes) {
  // Keep a margin for everything else the process and the system need.
  const std::uint64_t available = Available();
  if (available != UINT64_MAX && bytes + (256ull << 20) > available) throw std::bad_alloc();
}

void MemoryBudget::PreferHugePages(void* data, std::size_t bytes) noexcept {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (bytes < 4 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace Ruvex::Excel::Formats
