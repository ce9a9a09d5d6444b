#include "Ruvex.Excel/Errors/WorkbookFileException.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

using Localization::Loc;

namespace {

std::string PartReason(const std::optional<std::string>& part) {
  return part ? Loc::Format("Excel.CorruptPartXml", *part) : Loc::Get("Excel.CorruptXml");
}

}  // namespace

WorkbookFileException::WorkbookFileException(std::string path, std::string reason, std::exception_ptr inner,
                                             bool reportable)
    : UserSideException(Loc::Format("Excel.WithPath", reason, path), std::move(inner), reportable),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

UnsupportedWorkbookFormatException::UnsupportedWorkbookFormatException(std::string path,
                                                                       const std::optional<std::string>& label)
    : WorkbookFileException(std::move(path), Loc::Format("Excel.UnsupportedFormat",
                                                         label ? *label : Loc::Get("Excel.FormatLabel.Default"))) {}

UnsupportedWorkbookFormatException::UnsupportedWorkbookFormatException(Reasoned, std::string path, std::string reason,
                                                                       std::exception_ptr inner)
    : WorkbookFileException(std::move(path), std::move(reason), std::move(inner)) {}

UnsupportedWorkbookFormatException UnsupportedWorkbookFormatException::NotWorkbook(std::string path,
                                                                                   std::exception_ptr inner) {
  return UnsupportedWorkbookFormatException(Reasoned{}, std::move(path), Loc::Get("Excel.NotWorkbook"),
                                            std::move(inner));
}

CorruptWorkbookException::CorruptWorkbookException(std::string path, const std::string& sheetName)
    : WorkbookFileException(std::move(path), Loc::Format("Excel.CorruptSheetPart", sheetName)) {}

CorruptWorkbookException::CorruptWorkbookException(Reasoned, std::string path, std::string reason,
                                                   std::exception_ptr inner, bool reportable)
    : WorkbookFileException(std::move(path), std::move(reason), std::move(inner), reportable) {}

CorruptWorkbookException CorruptWorkbookException::SheetCountMismatch(std::string path) {
  return CorruptWorkbookException(Reasoned{}, std::move(path), Loc::Get("Excel.CorruptSheetCount"), nullptr, false);
}

CorruptWorkbookException CorruptWorkbookException::MissingSharedString(std::string path, const std::string& sheetName) {
  return CorruptWorkbookException(Reasoned{}, std::move(path), Loc::Format("Excel.CorruptSharedString", sheetName),
                                  nullptr, false);
}

CorruptWorkbookException CorruptWorkbookException::UnreadablePart(std::string path,
                                                                  const std::optional<std::string>& part,
                                                                  std::exception_ptr inner) {
  return CorruptWorkbookException(Reasoned{}, std::move(path), PartReason(part), std::move(inner), false);
}

CorruptWorkbookException CorruptWorkbookException::MalformedPart(std::string path,
                                                                 const std::optional<std::string>& part,
                                                                 std::exception_ptr inner) {
  return CorruptWorkbookException(Reasoned{}, std::move(path), PartReason(part), std::move(inner), true);
}

CorruptWorkbookException CorruptWorkbookException::WithReason(std::string path, std::string reason,
                                                              std::exception_ptr inner) {
  return CorruptWorkbookException(Reasoned{}, std::move(path), std::move(reason), std::move(inner), false);
}

EmptyWorkbookFileException::EmptyWorkbookFileException(std::string path)
    : WorkbookFileException(std::move(path), Loc::Get("Excel.EmptyFile")) {}

WorkbookOutOfMemoryException::WorkbookOutOfMemoryException(std::string path, std::exception_ptr inner)
    : WorkbookFileException(std::move(path), Loc::Get("Excel.OutOfMemory"), std::move(inner)) {}

WorkbookFileNotFoundException::WorkbookFileNotFoundException(std::string path, std::exception_ptr inner)
    : WorkbookFileException(std::move(path), Loc::Get("Excel.FileNotFound"), std::move(inner)) {}

WorkbookAccessDeniedException::WorkbookAccessDeniedException(std::string path, std::exception_ptr inner)
    : WorkbookFileException(std::move(path), Loc::Get("Excel.FileAccessDenied"), std::move(inner)) {}

WorkbookInUseException::WorkbookInUseException(std::string path, std::exception_ptr inner)
    : WorkbookFileException(std::move(path), Loc::Get("Excel.FileInUse"), std::move(inner)) {}

FolderUnreadableException::FolderUnreadableException(std::string folderPath, std::exception_ptr inner)
    : WorkbookFileException(std::move(folderPath), Loc::Get("Excel.FolderUnreadable"), std::move(inner)) {}

EncryptedWorkbookException::EncryptedWorkbookException(std::string path)
    : WorkbookFileException(std::move(path), Loc::Get("Excel.Encrypted")) {}

WrongWorkbookPasswordException::WrongWorkbookPasswordException(std::string path)
    : WorkbookFileException(std::move(path), Loc::Get("Excel.WrongPassword")) {}

WorkbookChangedException::WorkbookChangedException(std::string path)
    : WorkbookFileException(std::move(path), Loc::Get("Excel.FileChanged")) {}

}  // namespace Ruvex::Excel
