/*
 * Wipes secret bytes, cuts or pads them to a length, and turns a password into the byte form that
 * is hashed.
 */
#include "Ruvex.Excel/Crypto/SecretBytes.h"

#include <openssl/crypto.h>

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Excel::Crypto {

void SecretBytes::Wipe() noexcept {
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

SecretBytes SecretBytes::Fitted(std::size_t n, char fill) const {
  std::string out(n, fill);
  // Copies no more than there is: 20 bytes fitted to 32 leave 12 bytes of fill.
  bytes_.copy(out.data(), std::min(n, bytes_.size()));
  return SecretBytes(std::move(out));
}

SecretBytes SecretBytes::PasswordUtf16(std::string_view utf8Password) {
  std::u16string units = Core::Text::ToUtf16(utf8Password);
  std::string out;
  // Reserved in full, so that growth leaves no unwiped copies of the password behind.
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  if (!units.empty()) OPENSSL_cleanse(units.data(), units.size() * sizeof(char16_t));
  return SecretBytes(std::move(out));
}

}  // namespace Ruvex::Excel::Crypto
