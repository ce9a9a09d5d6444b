/*
 * Decrypts AES data through one OpenSSL context that keeps its key for the object's life. The
 * constructor picks the cipher from the key length and chaining mode and turns padding off; each
 * Decrypt call then restarts the context with its own initialisation vector and feeds the data
 * through in pieces that fit OpenSSL's int lengths. Since the context changes during a call, one
 * object must not serve two calls at once.
 */
#include "Ruvex.Excel/Crypto/AesDecryptor.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>
#include <string>

namespace Ruvex::Excel::Crypto {

namespace {

const char* CipherName(std::size_t keyBytes, CipherChaining chaining) {
  // Columns are indexed by the enumerator's value, so they must keep the order of CipherChaining.
  const char* names[3][3] = {{"AES-128-ECB", "AES-128-CBC", "AES-128-CFB8"},
                             {"AES-192-ECB", "AES-192-CBC", "AES-192-CFB8"},
                             {"AES-256-ECB", "AES-256-CBC", "AES-256-CFB8"}};
  const int size = keyBytes == 16 ? 0 : keyBytes == 24 ? 1 : keyBytes == 32 ? 2 : -1;
  if (size < 0) throw std::invalid_argument("AES key length");
  return names[size][static_cast<int>(chaining)];
}

}  // namespace

AesDecryptor::AesDecryptor(std::string_view key, CipherChaining chaining)
    : ctx_(EVP_CIPHER_CTX_new()), chaining_(chaining) {
  if (!ctx_) throw std::bad_alloc();
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, CipherName(key.size(), chaining), nullptr);
  const bool ok = cipher && EVP_DecryptInit_ex2(ctx_, cipher, reinterpret_cast<const unsigned char*>(key.data()),
                                                nullptr, nullptr) == 1;
  // The context holds its own reference to the cipher by now, and freeing null does nothing.
  EVP_CIPHER_free(cipher);
  if (!ok || EVP_CIPHER_CTX_set_padding(ctx_, 0) != 1) {
    // The destructor does not run when the constructor throws, so the context is freed here.
    EVP_CIPHER_CTX_free(ctx_);
    throw std::runtime_error("OpenSSL AES set-up failed");
  }
}

AesDecryptor::~AesDecryptor() { EVP_CIPHER_CTX_free(ctx_); }

void AesDecryptor::Decrypt(std::string_view iv, const char* in, char* out, std::size_t n) {
  if (chaining_ != CipherChaining::Cfb8 && n % BlockSize != 0) throw std::invalid_argument("AES data length");
  if (chaining_ != CipherChaining::Ecb && iv.size() != BlockSize) throw std::invalid_argument("AES IV length");
  const auto* ivBytes = chaining_ == CipherChaining::Ecb ? nullptr : reinterpret_cast<const unsigned char*>(iv.data());
  // Null for cipher and key keeps those set by the constructor; only the chaining state starts
  // again.
  if (EVP_DecryptInit_ex2(ctx_, nullptr, nullptr, ivBytes, nullptr) != 1) {
    throw std::runtime_error("OpenSSL AES failed");
  }
  while (n > 0) {
    // Rounds down to whole blocks. In CFB8 a length of 20 goes as 16 and then 4, where the
    // rounding gives 0 and the rest is taken as it stands.
    const int piece = static_cast<int>(std::min<std::size_t>(n, INT_MAX - BlockSize) / BlockSize * BlockSize);
    const int take = piece > 0 ? piece : static_cast<int>(n);
    int written = 0;
    if (EVP_DecryptUpdate(ctx_, reinterpret_cast<unsigned char*>(out), &written,
                          reinterpret_cast<const unsigned char*>(in), take) != 1 ||
        written != take) {
      throw std::runtime_error("OpenSSL AES failed");
    }
    in += take;
    out += take;
    n -= static_cast<std::size_t>(take);
  }
}

}  // namespace Ruvex::Excel::Crypto
