#pragma once

// Every replaceable form of the global operator new and delete, written over
// two functions the including file defines before it, at namespace scope:
//   void* Allocate(std::size_t bytes, std::size_t alignment);  // throws bad_alloc
//   void Free(void* data) noexcept;
// A program that replaces the operators includes this once, in one file, so
// that no form is left to the standard library's own operators by mistake.

#include <cstddef>
#include <new>

namespace Ruvex::Core::Common::Platform::NewDelete {

inline constexpr std::size_t Plain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

inline void* AllocateNoThrow(std::size_t bytes, std::size_t alignment) noexcept {
  try {
    return ::Allocate(bytes, alignment);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace Ruvex::Core::Common::Platform::NewDelete

void* operator new(std::size_t bytes) { return Allocate(bytes, Ruvex::Core::Common::Platform::NewDelete::Plain); }
void* operator new[](std::size_t bytes) { return Allocate(bytes, Ruvex::Core::Common::Platform::NewDelete::Plain); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return Ruvex::Core::Common::Platform::NewDelete::AllocateNoThrow(bytes,
                                                                   Ruvex::Core::Common::Platform::NewDelete::Plain);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return Ruvex::Core::Common::Platform::NewDelete::AllocateNoThrow(bytes,
                                                                   Ruvex::Core::Common::Platform::NewDelete::Plain);
}
void* operator new(std::size_t bytes, std::align_val_t al) { return Allocate(bytes, static_cast<std::size_t>(al)); }
void* operator new[](std::size_t bytes, std::align_val_t al) { return Allocate(bytes, static_cast<std::size_t>(al)); }
void* operator new(std::size_t bytes, std::align_val_t al, const std::nothrow_t&) noexcept {
  return Ruvex::Core::Common::Platform::NewDelete::AllocateNoThrow(bytes, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t bytes, std::align_val_t al, const std::nothrow_t&) noexcept {
  return Ruvex::Core::Common::Platform::NewDelete::AllocateNoThrow(bytes, static_cast<std::size_t>(al));
}

void operator delete(void* data) noexcept { Free(data); }
void operator delete[](void* data) noexcept { Free(data); }
void operator delete(void* data, std::size_t) noexcept { Free(data); }
void operator delete[](void* data, std::size_t) noexcept { Free(data); }
void operator delete(void* data, const std::nothrow_t&) noexcept { Free(data); }
void operator delete[](void* data, const std::nothrow_t&) noexcept { Free(data); }
void operator delete(void* data, std::align_val_t) noexcept { Free(data); }
void operator delete[](void* data, std::align_val_t) noexcept { Free(data); }
void operator delete(void* data, std::size_t, std::align_val_t) noexcept { Free(data); }
void operator delete[](void* data, std::size_t, std::align_val_t) noexcept { Free(data); }
void operator delete(void* data, std::align_val_t, const std::nothrow_t&) noexcept { Free(data); }
void operator delete[](void* data, std::align_val_t, const std::nothrow_t&) noexcept { Free(data); }
