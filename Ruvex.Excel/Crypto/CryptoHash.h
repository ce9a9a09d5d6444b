#pragma once
// A message digest (and its HMAC) by the name the Office encryption formats
// give it. The digests come from OpenSSL's default provider and are fetched
// once per process, so that the hundred thousand rounds of a key derivation
// spend no time looking them up.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

typedef struct evp_md_st EVP_MD;

namespace Ruvex::Excel::Crypto {

class CryptoHash {
 public:
  // "SHA1", "SHA256", "SHA384", "SHA512" and "MD5"; none for any other name
  // (MD2, MD4, RIPEMD and WHIRLPOOL are named by the formats, but no current
  // writer uses them and OpenSSL keeps most of them in its legacy provider).
  static std::optional<CryptoHash> Named(std::string_view name);
  static CryptoHash Sha1();
  static CryptoHash Md5();

  std::size_t Size() const noexcept { return size_; }
  // The digest of the parts one after another.
  std::string Digest(std::initializer_list<std::string_view> parts) const;
  std::string Hmac(std::string_view key, std::string_view data) const;
  const EVP_MD* Md() const noexcept { return md_; }

 private:
  explicit CryptoHash(const EVP_MD* md);
  const EVP_MD* md_;
  std::size_t size_;
};

}  // namespace Ruvex::Excel::Crypto
