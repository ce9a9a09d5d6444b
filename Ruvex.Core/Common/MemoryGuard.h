#pragma once
// Checks a large allocation against the memory the machine can still give
// before it is made. On Linux an oversized allocation may succeed and the
// process be killed when the pages are touched; asking first turns that into
// an ordinary out-of-memory failure (std::bad_alloc) that callers can handle.

#include <cstdint>
#include <new>
#include <optional>
#include <string>

namespace Ruvex::Core::Common {

// The out-of-memory failure raised when a checked allocation would not fit.
class InsufficientMemoryException : public std::bad_alloc {
 public:
  InsufficientMemoryException(std::uint64_t requested, std::uint64_t available);
  const char* what() const noexcept override { return message_.c_str(); }
  std::uint64_t Requested() const noexcept { return requested_; }
  std::uint64_t Available() const noexcept { return available_; }

 private:
  std::uint64_t requested_;
  std::uint64_t available_;
  std::string message_;
};

class MemoryGuard {
 public:
  // Memory still available to this process: the kernel's MemAvailable, lowered
  // by the room under a cgroup limit when one applies. Absent when neither can
  // be read.
  static std::optional<std::uint64_t> AvailableBytes();

  // Throws InsufficientMemoryException unless `bytes` fits in the available
  // memory with a margin (a tenth of it, and at least 64 MiB, stays free).
  static void EnsureAvailable(std::uint64_t bytes);

  // Pretends that only `bytes` are available, for the lifetime of the object.
  class AvailableOverride {
   public:
    explicit AvailableOverride(std::uint64_t bytes);
    ~AvailableOverride();
    AvailableOverride(const AvailableOverride&) = delete;
    AvailableOverride& operator=(const AvailableOverride&) = delete;

   private:
    std::int64_t previous_;
  };
};

}  // namespace Ruvex::Core::Common
