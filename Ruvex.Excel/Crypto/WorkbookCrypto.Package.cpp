// Packages under ECMA-376 document encryption.

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Excel/Crypto/EncryptionErrors.h"
#include "Ruvex.Excel/Crypto/PackageEncryption.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"

namespace Ruvex::Excel {

namespace {

// Checks memory against the size in the directory entry before the read allocates it.
std::string ReadWhole(const Formats::CompoundFile& file, const Formats::CfbEntry& entry) {
  Core::Common::MemoryGuard::EnsureAvailable(entry.Size);
  return file.ReadStream(entry);
}

}  // namespace

// Finds the two streams, derives the key and decrypts. Crypto errors from any of these steps leave
// as workbook errors with the path: a malformed stream as corrupt, an unknown scheme as
// unsupported.
std::string WorkbookCrypto::DecryptPackage(const Formats::CompoundFile& file, const std::string& path,
                                           const std::string& password) {
  const Formats::CfbEntry* info = file.Find(file.Root(), "EncryptionInfo");
  const Formats::CfbEntry* package = file.Find(file.Root(), "EncryptedPackage");
  try {
    if (!info || info->Kind != Formats::CfbEntryKind::Stream) {
      // Rights management keeps its protection in the data spaces, with no
      // encryption information of its own.
      if (file.Find(file.Root(),
                    "\x06"
                    "DataSpaces")) {
        // Tested only when the encryption information is missing, so that such a file is called
        // unsupported and not corrupt.
        throw Crypto::UnsupportedEncryptionException("Information Rights Management (IRM)");
      }
      throw Crypto::CryptoFormatException("no EncryptionInfo stream");
    }
    if (!package || package->Kind != Formats::CfbEntryKind::Stream) {
      throw Crypto::CryptoFormatException("no EncryptedPackage stream");
    }
    // Refuses by the entry's size before the stream is loaded; Read tests the loaded bytes again.
    if (info->Size > Crypto::PackageEncryption::MaxInfoBytes)
      throw Crypto::CryptoFormatException("EncryptionInfo is too long");
    const auto encryption = Crypto::PackageEncryption::Read(file.ReadStream(*info));
    const auto key = encryption->KeyFor(password);
    // The package has not been read yet, so a wrong password costs only the derivation.
    if (!key) throw WrongWorkbookPasswordException(path);
    // The encrypted bytes are a temporary that lives until Decrypt returns, so both forms are in
    // memory together.
    return encryption->Decrypt(*key, ReadWhole(file, *package));
  } catch (const Crypto::CryptoFormatException&) {
    throw CorruptWorkbookException::UnreadablePart(path, std::nullopt, std::current_exception());
  } catch (const Crypto::UnsupportedEncryptionException& e) {
    throw UnsupportedWorkbookFormatException(path, e.Scheme());
  }
}

}  // namespace Ruvex::Excel
