/*
 * Picks the decryption scheme from the two version numbers that open the "EncryptionInfo" stream,
 * and checks the size that opens the "EncryptedPackage" stream. Read passes the whole stream,
 * version included, to the chosen scheme's own reader. StandardEncryption::Decrypt calls
 * DeclaredSize before it allocates, so the size it gets back already fits both the encrypted bytes
 * and the available memory.
 */
#include "Ruvex.Excel/Crypto/PackageEncryption.h"

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Excel/Crypto/AgileEncryption.h"
#include "Ruvex.Excel/Crypto/EncryptionErrors.h"
#include "Ruvex.Excel/Crypto/StandardEncryption.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Crypto {

std::unique_ptr<PackageEncryption> PackageEncryption::Read(std::string_view info) {
  if (info.size() < 8) throw CryptoFormatException("EncryptionInfo is too short");
  if (info.size() > MaxInfoBytes) throw CryptoFormatException("EncryptionInfo is too long");
  const std::uint16_t major = Formats::LoadU16(info, 0), minor = Formats::LoadU16(info, 2);
  if (major == 4 && minor == 4) return AgileEncryption::Read(info);
  if ((major == 3 || major == 4) && minor == 3) throw UnsupportedEncryptionException("ECMA-376 extensible encryption");
  if ((major == 2 || major == 3 || major == 4) && minor == 2) return StandardEncryption::Read(info);
  throw CryptoFormatException("unknown EncryptionInfo version");
}

std::uint64_t PackageEncryption::DeclaredSize(std::string_view encryptedPackage, std::size_t blockSize) {
  if (encryptedPackage.size() < 8) throw CryptoFormatException("EncryptedPackage is too short");
  const std::uint64_t size = Formats::LoadU64(encryptedPackage, 0);
  if (size > MaxPackageBytes) throw CryptoFormatException("EncryptedPackage declares an impossible size");
  // Rounds up to whole blocks: with 16-byte blocks a size of 20 gives 35 / 16 * 16 = 32. The cap
  // above keeps the sum from overflowing, and the length check at the top keeps size() - 8 from
  // wrapping.
  const std::uint64_t padded = (size + blockSize - 1) / blockSize * blockSize;
  if (padded > encryptedPackage.size() - 8) throw CryptoFormatException("EncryptedPackage is shorter than it says");
  Core::Common::MemoryGuard::EnsureAvailable(padded);
  return size;
}

}  // namespace Ruvex::Excel::Crypto
