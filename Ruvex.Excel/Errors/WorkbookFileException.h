#pragma once
// Why a named workbook (or folder) cannot be read, told to the user: every
// failure carries the path as the caller gave it and a localised reason, and
// its message is the reason, a colon and the path. The texts are looked up
// when the failure is made, in the language active then.

#include <exception>
#include <optional>
#include <string>

#include "Ruvex.Core/Common/UserSideException.h"

namespace Ruvex::Excel {

class WorkbookFileException : public Core::Common::UserSideException {
 public:
  const std::string& Path() const noexcept { return path_; }
  const std::string& Reason() const noexcept { return reason_; }

 protected:
  WorkbookFileException(std::string path, std::string reason, std::exception_ptr inner = nullptr,
                        bool reportable = false);

 private:
  std::string path_;
  std::string reason_;
};

class UnsupportedWorkbookFormatException final : public WorkbookFileException {
 public:
  // label: the text of an "Excel.FormatLabel.*" key; none gives the default label.
  UnsupportedWorkbookFormatException(std::string path, const std::optional<std::string>& label);
  static UnsupportedWorkbookFormatException NotWorkbook(std::string path, std::exception_ptr inner = nullptr);

 private:
  struct Reasoned {};
  UnsupportedWorkbookFormatException(Reasoned, std::string path, std::string reason, std::exception_ptr inner);
};

class CorruptWorkbookException final : public WorkbookFileException {
 public:
  // The contents of a listed sheet are missing.
  CorruptWorkbookException(std::string path, const std::string& sheetName);
  static CorruptWorkbookException SheetCountMismatch(std::string path);
  static CorruptWorkbookException MissingSharedString(std::string path, const std::string& sheetName);
  static CorruptWorkbookException UnreadablePart(std::string path, const std::optional<std::string>& part,
                                                 std::exception_ptr inner);
  // As UnreadablePart, but reported too: the reader may be at fault.
  static CorruptWorkbookException MalformedPart(std::string path, const std::optional<std::string>& part,
                                                std::exception_ptr inner);
  // A reason already localised (from a package failure).
  static CorruptWorkbookException WithReason(std::string path, std::string reason, std::exception_ptr inner);

 private:
  struct Reasoned {};
  CorruptWorkbookException(Reasoned, std::string path, std::string reason, std::exception_ptr inner, bool reportable);
};

class EmptyWorkbookFileException final : public WorkbookFileException {
 public:
  explicit EmptyWorkbookFileException(std::string path);
};

class WorkbookOutOfMemoryException final : public WorkbookFileException {
 public:
  WorkbookOutOfMemoryException(std::string path, std::exception_ptr inner);
};

class WorkbookFileNotFoundException final : public WorkbookFileException {
 public:
  WorkbookFileNotFoundException(std::string path, std::exception_ptr inner);
};

class WorkbookAccessDeniedException final : public WorkbookFileException {
 public:
  WorkbookAccessDeniedException(std::string path, std::exception_ptr inner);
};

class WorkbookInUseException final : public WorkbookFileException {
 public:
  WorkbookInUseException(std::string path, std::exception_ptr inner);
};

class FolderUnreadableException final : public WorkbookFileException {
 public:
  FolderUnreadableException(std::string folderPath, std::exception_ptr inner);
};

class EncryptedWorkbookException final : public WorkbookFileException {
 public:
  explicit EncryptedWorkbookException(std::string path);
};

class WrongWorkbookPasswordException final : public WorkbookFileException {
 public:
  explicit WrongWorkbookPasswordException(std::string path);
};

// The file is no longer what was read: a copy painted from it now would
// carry the marks of other content.
class WorkbookChangedException final : public WorkbookFileException {
 public:
  explicit WorkbookChangedException(std::string path);
};

}  // namespace Ruvex::Excel
