#pragma once
// How every workbook file is opened: told apart by content, never by name.
// A legacy workbook is handed out as a LegacyXlsFile, a package as an open zip
// archive; everything else is refused with the workbook error that names it,
// and every failure of the file system, the compound-file reader and the zip
// reader becomes a workbook error, never a raw platform failure.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
