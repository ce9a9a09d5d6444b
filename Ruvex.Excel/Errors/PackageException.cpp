#include "Ruvex.Excel/Errors/PackageException.h"

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

using Localization::Loc;

NotWorkbookPackageException::NotWorkbookPackageException() : PackageException(Loc::Get("Excel.NotWorkbook")) {}

std::exception_ptr NotWorkbookPackageException::WithPath(const std::string& path) const {
  return std::make_exception_ptr(UnsupportedWorkbookFormatException::NotWorkbook(path, std::make_exception_ptr(*this)));
}

CorruptPackageException CorruptPackageException::WorkbookPartMissing(const std::string& part) {
  return CorruptPackageException(Loc::Format("Excel.CorruptWorkbookPart", part));
}

CorruptPackageException CorruptPackageException::UnreadablePart(const std::optional<std::string>& part) {
  return CorruptPackageException(part ? Loc::Format("Excel.CorruptPartXml", *part) : Loc::Get("Excel.CorruptXml"));
}

CorruptPackageException CorruptPackageException::SheetReferenceMissing(const std::string& sheetName) {
  return CorruptPackageException(Loc::Format("Excel.CorruptSheetReference", sheetName));
}

CorruptPackageException CorruptPackageException::ChartPartMissing() {
  return CorruptPackageException(Loc::Get("Excel.CorruptChartPart"));
}

CorruptPackageException CorruptPackageException::QueryDataBroken(std::exception_ptr inner) {
  return CorruptPackageException(Loc::Get("Excel.CorruptQueryData"), std::move(inner));
}

std::exception_ptr CorruptPackageException::WithPath(const std::string& path) const {
  return std::make_exception_ptr(CorruptWorkbookException::WithReason(path, what(), std::make_exception_ptr(*this)));
}

}  // namespace Ruvex::Excel
