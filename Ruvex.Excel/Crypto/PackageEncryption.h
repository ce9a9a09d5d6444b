#pragma once
// How an encrypted Office Open XML package is to be opened: the scheme that
// its "EncryptionInfo" stream describes (ECMA-376 agile or standard
// encryption), which turns a password into the package key and the
// "EncryptedPackage" stream into the package's bytes.
//
// Everything read from the file is checked before it sizes anything: the
// stream sizes, the salt, key, block and hash sizes, the spin count, the
// declared package size. Damaged or lying data raise CryptoFormatException, a
// scheme not read here UnsupportedEncryptionException.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Excel/Crypto/SecretBytes.h"

namespace Ruvex::Excel::Crypto {

class PackageEncryption {
 public:
  // No real "EncryptionInfo" comes near this; a larger one is damaged.
  static constexpr std::size_t MaxInfoBytes = 1u << 20;
  // A package larger than this cannot be a workbook any application opens.
  static constexpr std::uint64_t MaxPackageBytes = 0x7FFFFFFF;

  virtual ~PackageEncryption() = default;

  static std::unique_ptr<PackageEncryption> Read(std::string_view encryptionInfo);

  // The key that opens the package, or none when the password is not the one.
  virtual std::optional<SecretBytes> KeyFor(std::string_view password) const = 0;
  // The package's bytes. Checks the available memory before it allocates them.
  virtual std::string Decrypt(const SecretBytes& key, std::string_view encryptedPackage) const = 0;

 protected:
  // The declared size at the start of "EncryptedPackage", checked against
  // the encrypted bytes that follow it (padded to whole cipher blocks).
  static std::uint64_t DeclaredSize(std::string_view encryptedPackage, std::size_t blockSize);
};

}  // namespace Ruvex::Excel::Crypto
