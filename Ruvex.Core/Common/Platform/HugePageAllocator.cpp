/*
 * Passes the kernel a huge page hint for the whole huge pages inside a block.
 */
#include "Ruvex.Core/Common/Platform/HugePageAllocator.h"

#include <sys/mman.h>

#include <cstdint>

namespace Ruvex::Core::Common::Platform {

void AdviseHugePages(void* data, std::size_t bytes) noexcept {
  constexpr std::uintptr_t huge = HugePageAllocator<char>::HugePage;
  // Rounding inward keeps neighbouring memory out: 3 MB starting at 1 MB advises only 2 MB to 4
  // MB.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace Ruvex::Core::Common::Platform
