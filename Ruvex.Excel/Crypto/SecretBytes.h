#pragma once
// Bytes derived from a password (a hash, a key): wiped when dropped, never
// copied by accident, and never shown in any text form.

#include <string>
#include <string_view>

namespace Ruvex::Excel::Crypto {

class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  ~SecretBytes() { Wipe(); }
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.Wipe(); }
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
      Wipe();
      bytes_ = std::move(other.bytes_);
      other.Wipe();
    }
    return *this;
  }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  std::string_view View() const noexcept { return bytes_; }
  std::size_t Size() const noexcept { return bytes_.size(); }
  // The first n bytes, or the bytes padded with `fill` up to n.
  SecretBytes Fitted(std::size_t n, char fill) const;

  // The password as the formats hash it: UTF-16 little-endian, no terminator.
  static SecretBytes PasswordUtf16(std::string_view utf8Password);

 private:
  void Wipe() noexcept;
  std::string bytes_;
};

}  // namespace Ruvex::Excel::Crypto
