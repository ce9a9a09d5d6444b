#pragma once
// An allocator whose vectors leave the new elements of a resize default-
// initialised (of trivial types: not written), for arrays each element of
// which is written before it is read: fresh pages are then touched once, by
// whichever thread writes them first, not cleared beforehand on one thread.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ruvex::Core::Common {

template <class T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  using value_type = T;
  DefaultInitAllocator() noexcept = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using DefaultInitVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace Ruvex::Core::Common
