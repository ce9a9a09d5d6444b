#pragma once
// ECMA-376 standard encryption (MS-OFFCRYPTO 2.3.4.5 to 2.3.4.9): a binary
// encryption header and verifier, a SHA-1 password hash of 50,000 rounds
// stretched to an AES key, and the package in AES-ECB. Written by older
// Office versions and by LibreOffice.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Excel/Crypto/PackageEncryption.h"

namespace Ruvex::Excel::Crypto {

class StandardEncryption final : public PackageEncryption {
 public:
  static constexpr std::uint32_t SpinCount = 50'000;

  // The whole "EncryptionInfo" stream, version 2.2, 3.2 or 4.2.
  static std::unique_ptr<StandardEncryption> Read(std::string_view encryptionInfo);

  std::optional<SecretBytes> KeyFor(std::string_view password) const override;
  std::string Decrypt(const SecretBytes& key, std::string_view encryptedPackage) const override;

 private:
  StandardEncryption() = default;

  std::size_t keyBytes_ = 16;
  std::string salt_;
  std::string encryptedVerifier_;
  std::string encryptedVerifierHash_;
};

}  // namespace Ruvex::Excel::Crypto
