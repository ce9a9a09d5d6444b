#pragma once
// The libxml2 dictionary's pointer for a name, through a small direct-mapped
// cache: package parts repeat a handful of names millions of times, and
// handlers compare names by these pointers.

#include <cstddef>
#include <cstdint>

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

 private:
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
};

}  // namespace Ruvex::Excel::Formats
