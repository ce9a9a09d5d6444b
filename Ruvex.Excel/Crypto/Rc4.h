#pragma once
// The RC4 stream cipher, our own: the legacy workbook schemes need it, and
// OpenSSL 3 keeps RC4 only in its legacy provider, which a process should not
// have to load for this.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Ruvex::Excel::Crypto {

class Rc4 {
 public:
  explicit Rc4(std::string_view key);
  ~Rc4();
  Rc4(const Rc4&) = delete;
  Rc4& operator=(const Rc4&) = delete;

  // XORs the next n bytes of the key stream into data.
  void Apply(char* data, std::size_t n) noexcept;
  // Moves past n bytes of the key stream.
  void Skip(std::size_t n) noexcept;

 private:
  unsigned char Next() noexcept;
  std::array<unsigned char, 256> s_{};
  unsigned char i_ = 0, j_ = 0;
};

}  // namespace Ruvex::Excel::Crypto
