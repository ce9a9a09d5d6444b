#include "Ruvex.Excel/Errors/SheetNotFoundException.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

SheetNotFoundException::SheetNotFoundException(std::string path, std::string sheetName)
    : UserSideException(Localization::Loc::Format("Runner.SheetNotFound", sheetName, path)),
      path_(std::move(path)),
      sheetName_(std::move(sheetName)) {}

}  // namespace Ruvex::Excel
