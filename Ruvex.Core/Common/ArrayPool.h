#pragma once
// Process-wide pool of byte arrays for the alignment tables, so that the many
// alignments of one comparison reuse their memory instead of mapping fresh
// pages each time. Only moderate arrays are kept; large ones go back to the system.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Ruvex::Core::Common {

class ArrayPool {
 public:
  // A rented array of at least Size() bytes with unspecified content; returned
  // to the pool when destroyed.
  class Rental {
   public:
    Rental() = default;
    Rental(Rental&& other) noexcept;
    Rental& operator=(Rental&& other) noexcept;
    ~Rental();
    std::uint8_t* Data() const noexcept { return data_.get(); }
    std::size_t Size() const noexcept { return size_; }

   private:
    friend class ArrayPool;
    Rental(std::unique_ptr<std::uint8_t[]> data, std::size_t capacity, std::size_t size);
    void Release() noexcept;
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
  };

  // Checks `bytes` against the available memory first (MemoryGuard), so a
  // table that cannot fit fails with std::bad_alloc before any page is touched.
  static Rental Rent(std::size_t bytes);

  // Drops every cached array (tests and long-lived processes after big work).
  static void Trim();
};

}  // namespace Ruvex::Core::Common
