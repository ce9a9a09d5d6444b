/*
 * Shuffles a 256-byte table by the key, then draws the key stream from it one byte at a time.
 * Apply and Skip advance the same state, so calls must follow the order of the data, and there is
 * no way back except a new object.
 */
#include "Ruvex.Excel/Crypto/Rc4.h"

#include <openssl/crypto.h>

#include <stdexcept>
#include <utility>

namespace Ruvex::Excel::Crypto {

Rc4::Rc4(std::string_view key) {
  // An empty key would make the modulo below divide by zero.
  if (key.empty() || key.size() > 256) throw std::invalid_argument("RC4 key length");
  for (int k = 0; k < 256; ++k) s_[k] = static_cast<unsigned char>(k);
  unsigned char j = 0;
  for (std::size_t k = 0; k < 256; ++k) {
    // A short key repeats: with 5 bytes, k = 7 uses byte 2.
    j = static_cast<unsigned char>(j + s_[k] + static_cast<unsigned char>(key[k % key.size()]));
    std::swap(s_[k], s_[j]);
  }
}

Rc4::~Rc4() { OPENSSL_cleanse(s_.data(), s_.size()); }

unsigned char Rc4::Next() noexcept {
  i_ = static_cast<unsigned char>(i_ + 1);
  j_ = static_cast<unsigned char>(j_ + s_[i_]);
  std::swap(s_[i_], s_[j_]);
  return s_[static_cast<unsigned char>(s_[i_] + s_[j_])];
}

void Rc4::Apply(char* data, std::size_t n) noexcept {
  for (std::size_t k = 0; k < n; ++k) data[k] = static_cast<char>(static_cast<unsigned char>(data[k]) ^ Next());
}

void Rc4::Skip(std::size_t n) noexcept {
  for (std::size_t k = 0; k < n; ++k) Next();
}

}  // namespace Ruvex::Excel::Crypto
