#pragma once
// Failures found deep inside package parsing, where the path of the workbook
// is not known. The reading entry turns each into the WorkbookFileException
// that WithPath gives, so callers only ever see workbook errors.

#include <exception>
#include <optional>
#include <string>

#include "Ruvex.Core/Common/UserSideException.h"

namespace Ruvex::Excel {

class PackageException : public Core::Common::UserSideException {
 public:
  // The workbook error for this failure in the workbook at `path`, with this
  // failure as its cause.
  virtual std::exception_ptr WithPath(const std::string& path) const = 0;

 protected:
  explicit PackageException(const std::string& message, std::exception_ptr inner = nullptr)
      : UserSideException(message, std::move(inner), false) {}
};

// A zip archive whose main part is no workbook (a word-processing document, say).
class NotWorkbookPackageException final : public PackageException {
 public:
  NotWorkbookPackageException();
  std::exception_ptr WithPath(const std::string& path) const override;
};

class CorruptPackageException final : public PackageException {
 public:
  static CorruptPackageException WorkbookPartMissing(const std::string& part);
  static CorruptPackageException UnreadablePart(const std::optional<std::string>& part);
  static CorruptPackageException SheetReferenceMissing(const std::string& sheetName);
  static CorruptPackageException ChartPartMissing();
  static CorruptPackageException QueryDataBroken(std::exception_ptr inner = nullptr);
  std::exception_ptr WithPath(const std::string& path) const override;

 private:
  explicit CorruptPackageException(const std::string& message, std::exception_ptr inner = nullptr)
      : PackageException(message, std::move(inner)) {}
};

}  // namespace Ruvex::Excel
