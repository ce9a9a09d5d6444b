#include "Ruvex.Excel/Formats/MemoryBudget.h"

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

}  // namespace Ruvex::Excel::Formats
