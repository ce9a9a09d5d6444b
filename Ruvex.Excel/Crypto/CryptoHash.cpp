/*
 * Computes digests and HMACs through OpenSSL for a small set of named algorithms. Each algorithm's
 * EVP_MD sits in a function-local static, so it is looked up on first use, and copies of a
 * CryptoHash share the pointer without owning it. Digest also keeps one context per thread, which
 * spares repeated calls an allocation and lets threads hash side by side.
 */
#include "Ruvex.Excel/Crypto/CryptoHash.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace Ruvex::Excel::Crypto {

namespace {

const EVP_MD* Fetch(const char* name) {
  // Fetched once and kept for the life of the process.
  const EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  // Throwing leaves the caller's static uninitialised, so the next use tries the fetch again.
  if (!md) throw std::runtime_error(std::string("OpenSSL has no digest ") + name);
  return md;
}

struct MdContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

CryptoHash::CryptoHash(const EVP_MD* md) : md_(md), size_(static_cast<std::size_t>(EVP_MD_get_size(md))) {}

// Matching is exact and case-sensitive: "sha256" or "SHA-256" gives none, and only SHA-1 has a
// second spelling.
std::optional<CryptoHash> CryptoHash::Named(std::string_view name) {
  if (name == "SHA1" || name == "SHA-1") return Sha1();
  if (name == "SHA256") {
    static const EVP_MD* md = Fetch("SHA256");
    return CryptoHash(md);
  }
  if (name == "SHA384") {
    static const EVP_MD* md = Fetch("SHA384");
    return CryptoHash(md);
  }
  if (name == "SHA512") {
    static const EVP_MD* md = Fetch("SHA512");
    return CryptoHash(md);
  }
  if (name == "MD5") return Md5();
  return std::nullopt;
}

CryptoHash CryptoHash::Sha1() {
  static const EVP_MD* md = Fetch("SHA1");
  return CryptoHash(md);
}

CryptoHash CryptoHash::Md5() {
  static const EVP_MD* md = Fetch("MD5");
  return CryptoHash(md);
}

std::string CryptoHash::Digest(std::initializer_list<std::string_view> parts) const {
  thread_local std::unique_ptr<EVP_MD_CTX, MdContextFree> ctx(EVP_MD_CTX_new());
  if (!ctx) throw std::bad_alloc();
  std::string out(size_, '\0');
  unsigned int length = 0;
  // Initialising restarts the shared context, so nothing from an earlier call, even a failed one,
  // enters this digest.
  bool ok = EVP_DigestInit_ex2(ctx.get(), md_, nullptr) == 1;
  for (std::string_view part : parts) ok = ok && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
  ok = ok && EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length) == 1;
  if (!ok || length != size_) throw std::runtime_error("OpenSSL digest failed");
  return out;
}

std::string CryptoHash::Hmac(std::string_view key, std::string_view data) const {
  // Sized for the largest digest OpenSSL can give, then cut to the length it reports.
  std::string out(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  if (!HMAC(md_, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), reinterpret_cast<unsigned char*>(out.data()), &length)) {
    throw std::runtime_error("OpenSSL HMAC failed");
  }
  out.resize(length);
  return out;
}

}  // namespace Ruvex::Excel::Crypto
