#pragma once
// AES decryption without padding, in the chaining modes the Office
// encryption schemes name: ECB (standard encryption), CBC and 8-bit CFB
// (agile encryption). One object serves many pieces under one key, each with
// its own initialisation vector, as the 4096-byte segments of a package are.

#include <cstddef>
#include <string_view>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace Ruvex::Excel::Crypto {

enum class CipherChaining { Ecb, Cbc, Cfb8 };

class AesDecryptor {
 public:
  static constexpr std::size_t BlockSize = 16;

  // key: 16, 24 or 32 bytes.
  AesDecryptor(std::string_view key, CipherChaining chaining);
  ~AesDecryptor();
  AesDecryptor(const AesDecryptor&) = delete;
  AesDecryptor& operator=(const AesDecryptor&) = delete;

  // Decrypts n bytes from `in` to `out` (which may be the same), starting
  // afresh from `iv` (16 bytes; ignored by ECB). For ECB and CBC n must be a
  // multiple of the block size.
  void Decrypt(std::string_view iv, const char* in, char* out, std::size_t n);

 private:
  EVP_CIPHER_CTX* ctx_;
  CipherChaining chaining_;
};

}  // namespace Ruvex::Excel::Crypto
