#pragma once
// ECMA-376 agile encryption (MS-OFFCRYPTO 2.3.4.10 to 2.3.4.15): an XML
// description of the key data and of a password key encryptor, an iterated
// password hash, block keys for the verifier and the package key, the package
// in 4096-byte segments each with its own initialisation vector, and an HMAC
// over the whole encrypted stream that is checked before anything is
// decrypted. AES in CBC or CFB chaining with SHA-1, SHA-256, SHA-384, SHA-512
// or MD5; other ciphers and certificate-only encryptors are not read here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Excel/Crypto/AesDecryptor.h"
#include "Ruvex.Excel/Crypto/CryptoHash.h"
#include "Ruvex.Excel/Crypto/PackageEncryption.h"

namespace Ruvex::Excel::Crypto {

class AgileEncryption final : public PackageEncryption {
 public:
  static constexpr std::size_t SegmentBytes = 4096;

  // The whole "EncryptionInfo" stream, version 4.4.
  static std::unique_ptr<AgileEncryption> Read(std::string_view encryptionInfo);

  std::optional<SecretBytes> KeyFor(std::string_view password) const override;
  std::string Decrypt(const SecretBytes& key, std::string_view encryptedPackage) const override;

  // One set of cipher parameters of the description (the key data's or the
  // password encryptor's).
  struct Cipher {
    std::size_t KeyBytes = 0;
    std::size_t BlockSize = 0;
    CipherChaining Chaining = CipherChaining::Cbc;
    CryptoHash Hash = CryptoHash::Sha1();
    std::string Salt;
  };

 private:
  AgileEncryption() = default;
  void CheckIntegrity(const SecretBytes& key, std::string_view encryptedPackage) const;

  Cipher keyData_;
  Cipher password_;
  std::uint32_t spinCount_ = 0;
  std::string encryptedVerifierInput_, encryptedVerifierValue_, encryptedKeyValue_;
  std::optional<std::string> encryptedHmacKey_, encryptedHmacValue_;
};

}  // namespace Ruvex::Excel::Crypto
