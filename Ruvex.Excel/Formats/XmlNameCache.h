#pragma once
// The libxml2 dictionary's pointer for a name, through a small direct-mapped
// cache: package parts repeat a handful of names millions of times, and
// handlers compare names by these pointers.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Ruvex::Excel::Formats {

class XmlNameCache {
 public:
  // `dict` is the parser's xmlDictPtr.
  explicit XmlNameCache(void* dict) : dict_(dict) {}

  const char* Intern(const char* p, std::size_t n) {
    Slot& slot = slots_[Hash(p, n)];
    if (slot.Length == n && slot.Name && Same(slot.Name, p, n)) return slot.Name;
    slot.Name = Lookup(p, n);
    slot.Length = n;
    return slot.Name;
  }

  // The same for a name followed by at least 8 readable bytes: names of up
  // to 8 bytes are then found by one word compare. Inlined always: the
  // scanner asks for every name of every tag.
  [[gnu::always_inline]] const char* InternPadded(const char* p, std::size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      if (n <= 8 && n > 0) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (n < 8) word &= (std::uint64_t{1} << (8 * n)) - 1;
        Word& slot = words_[((word * 0x9E3779B97F4A7C15ull) >> 55) ^ n];
        if (slot.Bits == word && slot.Length == n) return slot.Name;
        slot.Name = Lookup(p, n);
        slot.Bits = word;
        slot.Length = n;
        return slot.Name;
      }
    }
    return Intern(p, n);
  }

 private:
  struct Word {
    std::uint64_t Bits = 0;
    std::size_t Length = 0;  // 0: empty slot
    const char* Name = nullptr;
  };
  struct Slot {
    const char* Name = nullptr;
    std::size_t Length = 0;
  };
  static constexpr std::size_t kSlots = 1024;

  static std::size_t Hash(const char* p, std::size_t n) noexcept {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    std::size_t h = n * 0x9E3779B1u;
    if (n > 0) h += (u[0] * 31u + u[n - 1]) * 131u + u[n / 2] * 7u;
    return (h ^ (h >> 11)) & (kSlots - 1);
  }
  static bool Same(const char* a, const char* b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  const char* Lookup(const char* p, std::size_t n);

  void* dict_;
  Slot slots_[kSlots];
  Word words_[512];
};

}  // namespace Ruvex::Excel::Formats
