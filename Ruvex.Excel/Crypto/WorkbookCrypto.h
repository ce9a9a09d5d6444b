#pragma once
// How every workbook file is opened: told apart by content, never by name.
// A legacy workbook is handed out as a LegacyXlsFile, a package as an open zip
// archive; everything else is refused with the workbook error that names it,
// and every failure of the file system, the compound-file reader and the zip
// reader becomes a workbook error, never a raw platform failure.
//
// Protected workbooks are decrypted on the way with the caller's password:
// packages under ECMA-376 agile or standard encryption, legacy workbooks under
// RC4 or RC4 CryptoAPI (XOR obfuscation is refused). A run keeps the decrypted
// bytes of each file in a reuse scope (BeginDecryptionReuse) that travels with
// its run context into every task it starts, and from its reading to its
// painting (KeepReuse, ResumeDecryptionReuse), so a workbook is decrypted once
// per run however often it is opened; other runs never see the scope.

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Excel/Formats/BiffProbe.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Xls/LegacyXlsFile.h"

namespace Ruvex::Excel {

// A read-only file, closed when dropped.
class WorkbookFile {
 public:
  explicit WorkbookFile(int fd) : fd_(fd) {}
  ~WorkbookFile();
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;
  int Descriptor() const noexcept { return fd_; }
  int Release() noexcept {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Up to n bytes from the start of the file.
  std::string ReadPrefix(std::size_t n) const;
  std::string ReadAll() const;
  std::uint64_t Size() const;

 private:
  int fd_;
};

class WorkbookCrypto {
 public:
  using Bytes = std::shared_ptr<const std::string>;

  // What the bytes kept by a reuse scope belong to: the file as it is now,
  // the password and the kind (decrypted package, or plain legacy compound
  // file). The password is held only as a keyed digest whose key is drawn
  // once per process, so no key has a form from which it could be read, and
  // keys have no text form at all.
  struct ReuseKey {
    std::string Path;  // full path
    std::int64_t Length = 0;
    std::int64_t LastWriteUtc = 0;  // nanoseconds since the Unix epoch
    std::array<unsigned char, 32> PasswordDigest{};
    bool Ooxml = false;
    bool operator==(const ReuseKey&) const = default;
  };
  struct ReuseKeyHash {
    std::size_t operator()(const ReuseKey& key) const noexcept;
  };

  // Ends the reuse scope it was returned for: the kept bytes are dropped. A
  // handle returned while a scope was already open does nothing, so nested
  // scopes share the outermost. Dispose on the thread that began the scope.
  class ReuseScopeHandle {
   public:
    ReuseScopeHandle() = default;
    explicit ReuseScopeHandle(Core::Common::RunBinding binding) : binding_(std::move(binding)) {}
    void Dispose() noexcept { binding_.Dispose(); }

   private:
    Core::Common::RunBinding binding_;
  };

  [[nodiscard]] static ReuseScopeHandle BeginDecryptionReuse();

  // What a scope keeps (the decrypted bytes, and the length and write time
  // each file had when the run first opened it), held past the scope by the
  // run itself, so that the reading of one call and the painting of the next
  // share one decryption of each book. It is no part of any value a run
  // returns: two of them always compare equal.
  class ScopeState;
  struct KeptReuse {
    std::shared_ptr<ScopeState> State;
    friend bool operator==(const KeptReuse&, const KeptReuse&) noexcept { return true; }
  };
  // The scope open now, kept; empty when none is.
  static KeptReuse KeepReuse();
  // Opens the kept scope again for the calling flow (a new one when `kept`
  // is empty); a scope already open stays, and the handle does nothing.
  [[nodiscard]] static ReuseScopeHandle ResumeDecryptionReuse(const KeptReuse& kept);
  // Lets go of the decrypted bytes `kept` holds, for a holder that keeps it
  // past its run (the desktop's prepared books): a later resume decrypts
  // again, and still knows the version of each file first read.
  static void ForgetKeptBytes(const KeptReuse& kept);

  // Whether the file at `path` still has the length and write time it had
  // when the open scope first opened it; true outside a scope and for a file
  // the scope has not opened. What was painted from a file that changed
  // since it was read would carry the marks of other content.
  static bool UnchangedSinceRead(const std::string& path);
  // Notes the version of a file just opened, when a scope is open and has
  // not seen the file yet (OpenFile does it for every open).
  static void WitnessOpened(const std::string& path, std::int64_t length, std::int64_t lastWriteUtc);
  // The kept bytes for this file, password and kind, or null (no scope, no
  // bytes, or the file cannot be looked at now).
  static Bytes TryReused(const std::string& path, const std::string& password, bool ooxml);
  static ReuseKey KeyOf(const std::string& path, const std::string& password, bool ooxml);
  // The kept bytes, else the producer's, which are kept when a scope is open
  // and the memory can spare them. A failing producer keeps nothing, so a
  // wrong password is never remembered; two callers that miss at once run the
  // producer once.
  static Bytes Reuse(const std::string& path, const std::string& password, bool ooxml,
                     const std::function<std::string()>& producer);

  // What the FILEPASS record of a legacy workbook says, looked for among the
  // first 8 records of its workbook stream.
  static Formats::FilePassKind ProbeFilePass(const Formats::CompoundFile& file);
  // The compound file made readable as a plain legacy workbook: unchanged
  // without FILEPASS; XOR obfuscation refused with its label; RC4 without a
  // password EncryptedWorkbookException, with a wrong one
  // WrongWorkbookPasswordException.
  static std::unique_ptr<Formats::CompoundFile> ToPlainLegacyXls(std::unique_ptr<Formats::CompoundFile> file,
                                                                 const std::string& path,
                                                                 const std::optional<std::string>& password);
  // The bytes of the whole compound file with its workbook stream decrypted.
  static std::string DecryptLegacyXlsToPlain(const Formats::CompoundFile& file, const std::string& path,
                                             const std::string& password);
  // The workbook stream decrypted: FILEPASS dropped, the records before it
  // and every record header kept, the data of the records after it decrypted
  // by stream offset (the sheet positions of BOUNDSHEET stay as stored). A
  // stream without FILEPASS comes back unchanged; a damaged FILEPASS is a
  // corrupt workbook.
  static std::string DecryptWorkbookStream(std::string_view bytes, const std::string& path,
                                           const std::string& password);
  // The package inside an encrypted compound file ("EncryptionInfo",
  // "EncryptedPackage").
  static std::string DecryptPackage(const Formats::CompoundFile& file, const std::string& path,
                                    const std::string& password);

  // Opens an existing regular file for reading; missing, unreadable and locked
  // files become workbook errors.
  static std::unique_ptr<WorkbookFile> OpenFile(const std::string& path);
  static bool IsEncrypted(const std::string& path);
  // A legacy workbook in a compound file, or null when the file is to be tried
  // as a package.
  static std::unique_ptr<LegacyXlsFile> TryOpenLegacyXls(const std::string& path,
                                                         const std::optional<std::string>& password);
  static std::unique_ptr<Formats::ZipArchive> OpenPackage(const std::string& path,
                                                          const std::optional<std::string>& password);
  // What a failure met inside a compound file means for the user; null when
  // the container is sound.
  static std::exception_ptr DiagnoseCfbFailure(const std::string& path, std::exception_ptr failure);

  static std::optional<std::string> SniffForeignFormat(const std::string& path);
  static bool StartsWithMarkup(std::string_view bytes) noexcept;
  static bool HasValidCfbHeader(const std::string& path);
  static std::unique_ptr<Formats::CompoundFile> OpenCfbFile(const std::string& path);
  static bool HasBiffStream(const Formats::CompoundFile& file);
};

}  // namespace Ruvex::Excel
