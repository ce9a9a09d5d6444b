/*
 * Opens workbook files and tells them apart by their leading bytes: compound files, zip packages,
 * and everything else, which is refused. Each open by path goes through OpenFile, which turns
 * errno values into workbook errors and notes the file's length and write time. TryOpenLegacyXls
 * answers null for whatever it does not claim, while OpenPackage either returns an archive or
 * throws the final verdict. With a password, both ask the reuse scope for decrypted bytes before
 * they parse the container. Failures inside a compound file are sorted by a second look at the
 * file: its header alone, or the whole container in DiagnoseCfbFailure.
 */
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/BiffProbe.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

using Formats::CompoundFile;
using Localization::Loc;

namespace {

[[noreturn]] void ThrowErrno(const std::string& path) {
  // Saved first, because building the exception allocates and may overwrite errno.
  const int e = errno;
  auto inner = std::make_exception_ptr(std::system_error(e, std::generic_category(), path));
  if (e == EACCES || e == EPERM || e == EISDIR) throw WorkbookAccessDeniedException(path, inner);
  if (e == ENOENT || e == ENOTDIR) throw WorkbookFileNotFoundException(path, inner);
  if (e == EBUSY || e == ETXTBSY) throw WorkbookInUseException(path, inner);
  // Any other errno leaves as the plain std::system_error, which is why HasValidCfbHeader and
  // DiagnoseCfbFailure catch that type beside the workbook errors.
  std::rethrow_exception(inner);
}

// Reading the compound file failed: corrupt when its header is sound, else no workbook.
std::exception_ptr UnopenableCfb(const std::string& path, std::exception_ptr failure) {
  // This opens the path a second time. If that open fails the header counts as invalid, so the
  // answer is then NotWorkbook.
  if (WorkbookCrypto::HasValidCfbHeader(path)) {
    return std::make_exception_ptr(CorruptWorkbookException::UnreadablePart(path, std::nullopt, failure));
  }
  return std::make_exception_ptr(UnsupportedWorkbookFormatException::NotWorkbook(path, failure));
}

std::unique_ptr<CompoundFile> OpenCfb(const WorkbookFile& file, const std::string& path) {
  const std::uint64_t size = file.Size();
  // The budget is checked before the bytes are allocated, and outside the try, so a refusal here
  // is not reported as a damaged workbook.
  Formats::MemoryBudget::Ensure(size);
  std::string bytes = file.ReadAll();
  try {
    return CompoundFile::Read(std::move(bytes));
  } catch (const std::bad_alloc&) {
    // Running out of memory says nothing about the file and must not be turned into a corruption
    // error.
    throw;
  } catch (...) {
    std::rethrow_exception(UnopenableCfb(path, std::current_exception()));
  }
}

// Sorts a failure by rethrowing it: true means a probe may take it as "no", false means it has to
// reach the caller. A locked or forbidden file and exhausted memory are in the second group, since
// answering "no" for them would hide the real reason. A null pointer counts as a probe failure.
bool IsProbeFailure(std::exception_ptr failure) {
  if (!failure) return true;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const WorkbookAccessDeniedException&) {
    return false;
  } catch (const WorkbookInUseException&) {
    return false;
  } catch (...) {
    return true;
  }
}

// The probe's answer, or false when it fails as a probe may.
template <class Probe>
bool ProbeOrFalse(Probe probe) {
  try {
    return probe();
  } catch (...) {
    if (IsProbeFailure(std::current_exception())) return false;
    throw;
  }
}

void RefuseBinaryWorkbook(const Formats::ZipArchive& archive, const std::string& path) {
  if (OoxmlParts::GetPart(archive, "xl/workbook.bin")) {
    throw UnsupportedWorkbookFormatException(path, Loc::Get("Excel.FormatLabel.Xlsb"));
  }
}

// A decrypted package, read from memory; bytes that are no zip archive are
// refused as a damaged archive is.
std::unique_ptr<Formats::ZipArchive> DecryptedArchive(const std::string& path, WorkbookCrypto::Bytes bytes) {
  std::unique_ptr<Formats::ZipArchive> archive;
  try {
    // Only the shared pointer is moved; the string behind it is const and may still be held by the
    // reuse scope.
    archive = Formats::ZipArchive::FromBytes(std::move(bytes));
  } catch (const Formats::InvalidDataException&) {
    throw UnsupportedWorkbookFormatException::NotWorkbook(path);
  }
  RefuseBinaryWorkbook(*archive, path);
  return archive;
}

// Reads every stream below the storage, depth first, and drops the contents: the call matters only
// for the exception that a damaged stream raises.
void ReadThrough(const CompoundFile& file, const Formats::CfbEntry& storage) {
  for (const Formats::CfbEntry* entry : file.Children(storage)) {
    if (entry->Kind == Formats::CfbEntryKind::Stream) {
      file.ReadStream(*entry);
    } else {
      ReadThrough(file, *entry);
    }
  }
}

}  // namespace

WorkbookFile::~WorkbookFile() {
  // After Release the field is -1, so a descriptor that was handed on is not closed a second time.
  if (fd_ >= 0) ::close(fd_);
}

std::uint64_t WorkbookFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw std::system_error(errno, std::generic_category(), "fstat");
  return static_cast<std::uint64_t>(st.st_size);
}

std::string WorkbookFile::ReadPrefix(std::size_t n) const {
  std::string out(n, '\0');
  std::size_t got = 0;
  // pread may deliver less than asked, so the loop goes on from the bytes already read. For n =
  // 512 and a file of 100 bytes, the first call gives 100, the next gives 0, and the result is cut
  // to 100. Callers must therefore check the size before indexing.
  while (got < n) {
    ssize_t r = ::pread(fd_, out.data() + got, n - got, static_cast<off_t>(got));
    if (r < 0) {
      // A signal interrupted the call before anything was read; the same range is asked for again.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "read");
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(got);
  return out;
}

// The size is taken once, so bytes appended during the read are left out, and a file that shrinks
// gives a shorter string.
std::string WorkbookFile::ReadAll() const { return ReadPrefix(static_cast<std::size_t>(Size())); }

std::unique_ptr<WorkbookFile> WorkbookCrypto::OpenFile(const std::string& path) {
  // Non-blocking, so that a FIFO cannot stall the open; cleared below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowErrno(path);
  // Ownership passes to the object at once, so that each throw below closes the descriptor.
  auto file = std::make_unique<WorkbookFile>(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowErrno(path);
  if (S_ISDIR(st.st_mode)) {
    // Opening a directory read-only succeeds, so the error is set by hand; ThrowErrno then reports
    // it as access denied.
    errno = EISDIR;
    ThrowErrno(path);
  }
  if (!S_ISREG(st.st_mode)) throw UnsupportedWorkbookFormatException::NotWorkbook(path);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Seconds and nanoseconds are joined into one count: 5 s and 7 ns become 5,000,000,007. ReuseKey
  // holds its write time in the same unit.
  WitnessOpened(path, static_cast<std::int64_t>(st.st_size),
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
  return file;
}

// Skips a byte order mark and leading whitespace, then lets the first other character decide.
// Empty or blank input gives false.
bool WorkbookCrypto::StartsWithMarkup(std::string_view b) noexcept {
  std::size_t start = 0, step = 1;
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() > 2 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    start = 3;
  } else if (b.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
    start = 2, step = 2;
  } else if (b.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
    // In big-endian UTF-16 the low byte comes second, so the scan starts at index 3 and steps over
    // the high bytes: FE FF 00 3C is judged by the 3C. The little-endian branch finds its low
    // bytes from index 2.
    start = 3, step = 2;
  }
  for (std::size_t i = start; i < b.size(); i += step) {
    unsigned char c = at(i);
    if (c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20) continue;
    return c == '<';
  }
  return false;
}

std::optional<std::string> WorkbookCrypto::SniffForeignFormat(const std::string& path) {
  std::string b = OpenFile(path)->ReadPrefix(64);
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  // A zip signature is left to OpenPackage, which opens the archive itself.
  if (b.size() >= 2 && b[0] == 'P' && b[1] == 'K') return std::nullopt;
  // Matches a BIFF BOF record that stands at the start of the file without a compound file around
  // it: record id, then a little-endian length from 4 to 20. The bytes 09 08 10 00 have length 16
  // and get the Default label; 09 04 06 00 gets OldBiff.
  if (b.size() >= 4 && at(0) == 0x09 && (at(1) == 0x00 || at(1) == 0x02 || at(1) == 0x04 || at(1) == 0x08) &&
      at(3) == 0x00 && at(2) >= 4 && at(2) <= 20) {
    return Loc::Get(at(1) == 0x08 ? "Excel.FormatLabel.Default" : "Excel.FormatLabel.OldBiff");
  }
  if (StartsWithMarkup(b)) return Loc::Get("Excel.FormatLabel.XmlOrHtml");
  return std::nullopt;
}

bool WorkbookCrypto::HasValidCfbHeader(const std::string& path) {
  try {
    std::string header = OpenFile(path)->ReadPrefix(512);
    return CompoundFile::HasValidHeader(header);
  } catch (const std::system_error&) {
    return false;
  } catch (const WorkbookFileException&) {
    return false;
  }
}

std::unique_ptr<CompoundFile> WorkbookCrypto::OpenCfbFile(const std::string& path) {
  auto file = OpenFile(path);
  return OpenCfb(*file, path);
}

// BIFF8 workbooks name their stream "Workbook", those of Excel 5 and 95 "Book".
bool WorkbookCrypto::HasBiffStream(const CompoundFile& file) {
  return file.Find(file.Root(), "Workbook") || file.Find(file.Root(), "Book");
}

bool WorkbookCrypto::IsEncrypted(const std::string& path) {
  auto file = OpenFile(path);
  // Eight bytes settle the question for zip packages and other files, without reading them whole.
  if (!CompoundFile::StartsWithSignature(file->ReadPrefix(8))) return false;
  std::unique_ptr<CompoundFile> cfb;
  try {
    cfb = OpenCfb(*file, path);
  } catch (...) {
    // A damaged container is reported as not encrypted; the damage shows when the workbook is
    // actually opened.
    if (IsProbeFailure(std::current_exception())) return false;
    throw;
  }
  if (ProbeOrFalse([&] { return cfb->Find(cfb->Root(), "EncryptedPackage") != nullptr; })) return true;
  // XOR obfuscation needs no password here: it is refused either way.
  return ProbeOrFalse([&] { return ProbeFilePass(*cfb) == Formats::FilePassKind::Rc4; });
}

std::unique_ptr<LegacyXlsFile> WorkbookCrypto::TryOpenLegacyXls(const std::string& path,
                                                                const std::optional<std::string>& password) {
  if (password) {
    if (const Bytes plain = TryReused(path, *password, false)) {
      // The last argument is true for bytes kept in decrypted form, and false below for a file
      // taken as it is stored.
      return std::make_unique<LegacyXlsFile>(CompoundFile::Read(*plain), path, password, true);
    }
  }
  auto file = OpenFile(path);
  if (!CompoundFile::StartsWithSignature(file->ReadPrefix(8))) return nullptr;
  std::unique_ptr<CompoundFile> cfb;
  try {
    cfb = OpenCfb(*file, path);
  } catch (...) {
    // Null sends the caller on to OpenPackage, which opens the same container without swallowing
    // the failure.
    if (IsProbeFailure(std::current_exception())) return nullptr;
    throw;
  }
  if (ProbeOrFalse([&] { return !cfb->Find(cfb->Root(), "EncryptedPackage") && HasBiffStream(*cfb); })) {
    return std::make_unique<LegacyXlsFile>(std::move(cfb), path, password, false);
  }
  return nullptr;
}

std::unique_ptr<Formats::ZipArchive> WorkbookCrypto::OpenPackage(const std::string& path,
                                                                 const std::optional<std::string>& password) {
  auto file = OpenFile(path);
  // Comes before the signature checks, which would otherwise refuse an empty file as no workbook.
  if (file->Size() == 0) throw EmptyWorkbookFileException(path);
  if (password) {
    if (const Bytes package = TryReused(path, *password, true)) return DecryptedArchive(path, package);
  }
  const std::string head = file->ReadPrefix(8);
  if (CompoundFile::StartsWithSignature(head)) {
    auto cfb = OpenCfb(*file, path);
    if (cfb->Find(cfb->Root(), "EncryptedPackage")) {
      if (!password) throw EncryptedWorkbookException(path);
      Bytes package;
      try {
        package = Reuse(path, *password, true, [&] { return DecryptPackage(*cfb, path, *password); });
      } catch (const Core::Common::UserSideException&) {
        throw;
      } catch (const std::bad_alloc&) {
        throw;
      } catch (...) {
        // A failure of another kind may come from a damaged container. If the diagnosis finds
        // damage, that error replaces this one; otherwise the original goes on unchanged.
        if (std::exception_ptr diagnosed = DiagnoseCfbFailure(path, std::current_exception())) {
          std::rethrow_exception(diagnosed);
        }
        throw;
      }
      // Frees the encrypted container before the decrypted package is opened, to keep peak memory
      // down.
      cfb.reset();
      return DecryptedArchive(path, package);
    }
    if (HasBiffStream(*cfb)) throw UnsupportedWorkbookFormatException(path, Loc::Get("Excel.FormatLabel.Default"));
    throw UnsupportedWorkbookFormatException::NotWorkbook(path);
  }
  if (auto label = SniffForeignFormat(path)) throw UnsupportedWorkbookFormatException(path, *label);
  if (head.size() >= 2 && head[0] == 'P' && head[1] == 'K') {
    std::unique_ptr<Formats::ZipArchive> archive;
    try {
      // The archive takes over the descriptor, so the WorkbookFile destructor has nothing left to
      // close.
      archive = Formats::ZipArchive::FromDescriptor(file->Release());
    } catch (const Formats::InvalidDataException&) {
      throw UnsupportedWorkbookFormatException::NotWorkbook(path);
    }
    RefuseBinaryWorkbook(*archive, path);
    return archive;
  }
  throw UnsupportedWorkbookFormatException::NotWorkbook(path);
}

std::exception_ptr WorkbookCrypto::DiagnoseCfbFailure(const std::string& path, std::exception_ptr failure) {
  try {
    // Rethrown only to test its type: the two kinds caught first need no diagnosis, the rest fall
    // through to the checks below.
    std::rethrow_exception(failure);
  } catch (const Core::Common::UserSideException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (...) {
  }
  std::unique_ptr<WorkbookFile> file;
  try {
    file = OpenFile(path);
  } catch (const std::system_error&) {
    // A file that cannot be opened now allows no diagnosis, so the caller keeps its original
    // failure.
    return nullptr;
  } catch (const WorkbookFileException&) {
    return nullptr;
  }
  std::unique_ptr<CompoundFile> cfb;
  try {
    Formats::MemoryBudget::Ensure(file->Size());
    cfb = CompoundFile::Read(file->ReadAll());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return UnopenableCfb(path, std::current_exception());
  }
  try {
    // Reading the directory does not touch every stream, so all of them are read to find damage
    // further in.
    ReadThrough(*cfb, cfb->Root());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return std::make_exception_ptr(
        CorruptWorkbookException::UnreadablePart(path, std::nullopt, std::current_exception()));
  }
  return nullptr;
}

}  // namespace Ruvex::Excel
