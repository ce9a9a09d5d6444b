// The program's operator new and delete: blocks of LargeBlockCache::Threshold
// bytes or more come from the large-block cache, so that the big arrays a
// comparison frees and takes again between its solves are not cleared afresh
// each time; everything else goes to malloc as the standard library's
// operators do. Sanitizer builds keep the standard operators.

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

#include <cstdlib>
#include <new>

#include "Ruvex.Core/Common/Platform/LargeBlockCache.h"

namespace {

using Ruvex::Core::Common::Platform::LargeBlockCache;

void* TryAllocate(std::size_t bytes, std::size_t alignment) noexcept {
  if (bytes >= LargeBlockCache::Threshold && alignment <= LargeBlockCache::Alignment) {
    if (void* data = LargeBlockCache::Shared().Allocate(bytes)) return data;
  }
  if (bytes == 0) bytes = 1;
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(bytes);
  void* data = nullptr;
  return ::posix_memalign(&data, alignment, bytes) == 0 ? data : nullptr;
}

void* Allocate(std::size_t bytes, std::size_t alignment) {
  for (;;) {
    if (void* data = TryAllocate(bytes, alignment)) return data;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void Free(void* data) noexcept {
  if (data == nullptr) return;
  if (!LargeBlockCache::Shared().Free(data)) std::free(data);
}

}  // namespace

#include "Ruvex.Core/Common/Platform/NewDeleteOperators.h"

#endif
