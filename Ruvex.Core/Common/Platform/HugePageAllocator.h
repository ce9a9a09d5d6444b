#pragma once
// An allocator for the large per-cell arrays of a comparison. On machines
// where every page fault is costly, touching fresh memory page by page can
// take longer than the work done on it; blocks of several megabytes are
// therefore aligned to, and backed where the system allows by, huge pages.
// Smaller blocks are allocated as usual.

#include <cstddef>
#include <new>
#include <vector>

namespace Ruvex::Core::Common::Platform {

// Asks the system to back [data, data + bytes) with huge pages; only a hint.
void AdviseHugePages(void* data, std::size_t bytes) noexcept;

template <class T>
class HugePageAllocator {
 public:
  using value_type = T;
  static constexpr std::size_t HugePage = std::size_t{2} << 20;
  static constexpr std::size_t Threshold = 4 * HugePage;

  HugePageAllocator() noexcept = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < Threshold) return static_cast<T*>(::operator new(bytes));
    void* data = ::operator new (bytes, std::align_val_t{HugePage});
    AdviseHugePages(data, bytes);
    return static_cast<T*>(data);
  }
  void deallocate(T* data, std::size_t n) noexcept {
    if (n * sizeof(T) < Threshold)
      ::operator delete(data);
    else
      ::operator delete (data, std::align_val_t{HugePage});
  }
  template <class U>
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) noexcept {
    return true;
  }
};

template <class T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace Ruvex::Core::Common::Platform
