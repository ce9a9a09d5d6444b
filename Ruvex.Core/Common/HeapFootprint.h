#pragma once
// What objects hold on the heap, as the allocator really takes it: memory
// budgets that count only the bytes of a payload fall short by the
// allocator's header and rounding, which for millions of small items is most
// of the memory.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace Ruvex::Core::Common {

struct HeapFootprint {
  // The block an allocation of `bytes` takes: glibc's malloc adds an 8-byte
  // header, rounds to 16 bytes and gives no less than 32.
  static constexpr std::uint64_t Block(std::uint64_t bytes) noexcept {
    return std::max<std::uint64_t>(32, (bytes + 8 + 15) & ~std::uint64_t{15});
  }
  // A string's own block; none for a text short enough to live in the object.
  static std::uint64_t Of(const std::string& text) noexcept {
    return text.capacity() > kInlineCapacity ? Block(text.capacity() + 1) : 0;
  }
  static std::uint64_t Of(const std::optional<std::string>& text) noexcept { return text ? Of(*text) : 0; }

 private:
  // Not constexpr: clang cannot evaluate libstdc++'s string constructor at compile time.
  static inline const std::size_t kInlineCapacity = std::string().capacity();
};

}  // namespace Ruvex::Core::Common
