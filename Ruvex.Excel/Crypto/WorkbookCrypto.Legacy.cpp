// Legacy workbooks protected by a FILEPASS record: the probe, and the
// decryption of the workbook stream into a plain compound file.

#include <cstdio>

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Excel/Crypto/BiffRc4Decryptor.h"
#include "Ruvex.Excel/Crypto/EncryptionErrors.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/CfbNode.h"
#include "Ruvex.Excel/Formats/CompoundFileWriter.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

using Formats::CompoundFile;
using Formats::FilePassKind;

namespace {

constexpr std::uint16_t kBoundSheet = 0x0085;

// When a file holds both streams, "Workbook" wins. Null when it has neither, which callers must
// check.
const Formats::CfbEntry* WorkbookStream(const CompoundFile& file) {
  if (const Formats::CfbEntry* e = file.Find(file.Root(), "Workbook")) return e;
  return file.Find(file.Root(), "Book");
}

// Records whose data are never encrypted (MS-XLS 2.2.10): BOF, FILEPASS,
// UsrExcl, FileLock, InterfaceHdr, RRDInfo and RRDHead.
bool NeverEncrypted(std::uint16_t sid) {
  switch (sid) {
    case 0x0809:
    case 0x002F:
    case 0x0194:
    case 0x0195:
    case 0x00E1:
    case 0x0196:
    case 0x0138:
      return true;
    default:
      return false;
  }
}

std::string OldEncryptionLabel() { return Localization::Loc::Get("Excel.FormatLabel.OldEncryption"); }

// A FILEPASS record of a type that is neither XOR obfuscation nor RC4: no
// password opens it, so it is refused as what it is.
[[noreturn]] void RefuseUnknownType(const std::string& path, std::uint16_t type) {
  char hex[8];
  // A 16-bit type takes six characters and the terminator, so it fits the buffer: type 5 becomes
  // 0x0005.
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(type));
  throw UnsupportedWorkbookFormatException(
      path, Localization::Loc::Format("Excel.FormatLabel.UnknownEncryption", std::string(hex)));
}

// Opens the RC4 decryptor and turns the crypto layer's errors into workbook errors that carry the
// path. An empty result from Open is reported as a wrong password, apart from a damaged record or
// an unsupported scheme.
Crypto::BiffRc4Decryptor OpenDecryptor(std::string_view filePass, const std::string& path,
                                       const std::string& password) {
  try {
    auto decryptor = Crypto::BiffRc4Decryptor::Open(filePass, password);
    if (!decryptor) throw WrongWorkbookPasswordException(path);
    return std::move(*decryptor);
  } catch (const Crypto::CryptoFormatException&) {
    throw CorruptWorkbookException::UnreadablePart(path, std::nullopt, std::current_exception());
  } catch (const Crypto::UnsupportedEncryptionException& e) {
    throw UnsupportedWorkbookFormatException(path, e.Scheme());
  }
}

// Passes a search limit to the read, since the record is looked for near the start. A missing
// stream, or an entry that is not a stream, gives a default record instead of an error.
Formats::FilePassRecord FindFilePass(const CompoundFile& file) {
  const Formats::CfbEntry* stream = WorkbookStream(file);
  if (!stream || stream->Kind != Formats::CfbEntryKind::Stream) return {};
  return Formats::BiffProbe::FindFilePass(file.ReadStream(*stream, Formats::BiffProbe::FilePassSearchBytes));
}

}  // namespace

FilePassKind WorkbookCrypto::ProbeFilePass(const CompoundFile& file) { return FindFilePass(file).Kind; }

// Hands the same file back when it has no FILEPASS record, otherwise a new compound file built
// from plain bytes. The kind is settled before the password is looked at, so a scheme that cannot
// be read is refused as such even when no password was given.
std::unique_ptr<CompoundFile> WorkbookCrypto::ToPlainLegacyXls(std::unique_ptr<CompoundFile> file,
                                                               const std::string& path,
                                                               const std::optional<std::string>& password) {
  const Formats::FilePassRecord filePass = FindFilePass(*file);
  switch (filePass.Kind) {
    case FilePassKind::None:
      return file;
    case FilePassKind::Xor:
      throw UnsupportedWorkbookFormatException(path, OldEncryptionLabel());
    case FilePassKind::UnknownType:
      // This call never returns, so control does not fall through to the RC4 case.
      RefuseUnknownType(path, filePass.Type);
    case FilePassKind::Rc4:
      break;
  }
  if (!password) throw EncryptedWorkbookException(path);
  // The producer runs only when the reuse scope has no bytes for this file and password. The false
  // keeps the entry apart from those of encrypted packages. The lambda borrows the file, which is
  // why the file is released only after Reuse has returned.
  const Bytes plain = Reuse(path, *password, false, [&] { return DecryptLegacyXlsToPlain(*file, path, *password); });
  file.reset();
  return CompoundFile::Read(*plain);
}

std::string WorkbookCrypto::DecryptLegacyXlsToPlain(const CompoundFile& file, const std::string& path,
                                                    const std::string& password) {
  const Formats::CfbEntry* stream = WorkbookStream(file);
  if (!stream || stream->Kind != Formats::CfbEntryKind::Stream) return std::string();
  Core::Common::MemoryGuard::EnsureAvailable(stream->Size);
  std::string plain = DecryptWorkbookStream(file.ReadStream(*stream), path, password);
  Formats::CfbNode tree = Formats::CfbNode::FromFile(file);
  // Put back under the name it was found by, so a "Book" stream stays "Book".
  tree.PutStream(stream->Name, std::move(plain));
  return Formats::CompoundFileWriter::Write(tree);
}

// Copies the stream record by record (2-byte id, 2-byte length, data) and decrypts each record's
// data in the copy. The bytes before FILEPASS are taken over as they are, and the FILEPASS record
// itself is left out. The kind is tested again because this method searches the bytes it is given.
std::string WorkbookCrypto::DecryptWorkbookStream(std::string_view bytes, const std::string& path,
                                                  const std::string& password) {
  using Formats::LoadU16;
  const Formats::FilePassRecord filePass = Formats::BiffProbe::FindFilePass(bytes);
  if (filePass.Kind == FilePassKind::None) return std::string(bytes);
  if (filePass.Kind == FilePassKind::Xor) throw UnsupportedWorkbookFormatException(path, OldEncryptionLabel());
  if (filePass.Kind == FilePassKind::UnknownType) RefuseUnknownType(path, filePass.Type);
  const std::size_t body = filePass.Offset + 4;
  // Needed because substr would silently return a shorter record.
  if (body + filePass.Length > bytes.size()) {
    throw CorruptWorkbookException::UnreadablePart(
        path, std::nullopt, std::make_exception_ptr(Crypto::CryptoFormatException("FILEPASS is cut short")));
  }
  Crypto::BiffRc4Decryptor decryptor = OpenDecryptor(bytes.substr(body, filePass.Length), path, password);

  Core::Common::MemoryGuard::EnsureAvailable(bytes.size());
  std::string out;
  out.reserve(bytes.size());
  out.append(bytes.substr(0, filePass.Offset));
  std::size_t pos = body + filePass.Length;
  while (pos + 4 <= bytes.size()) {
    const std::uint16_t sid = LoadU16(bytes, pos);
    // A length field of 100 with 30 bytes left takes 30.
    const std::size_t data = pos + 4;
    // The last record may be cut short: what there is of it is decrypted.
    const std::size_t length = std::min<std::size_t>(LoadU16(bytes, pos + 2), bytes.size() - data);
    out.append(bytes.substr(pos, 4 + length));
    if (!NeverEncrypted(sid)) {
      // A sheet's stream position (the first 4 bytes of BOUNDSHEET) is stored plain.
      const std::size_t plainHead = sid == kBoundSheet ? std::min<std::size_t>(4, length) : 0;
      // The position handed over is the one in the encrypted stream, not in the output, which runs
      // behind by the dropped FILEPASS record. It is given for each record, so skipped headers and
      // plain records still count.
      decryptor.Apply(out.data() + out.size() - length + plainHead, length - plainHead, data + plainHead);
    }
    // The clamped length keeps this from passing the end, and even an empty record moves it on by
    // 4.
    pos = data + length;
  }
  // Up to 3 bytes, too few for a record header, are kept as they are.
  out.append(bytes.substr(pos));
  return out;
}

}  // namespace Ruvex::Excel
