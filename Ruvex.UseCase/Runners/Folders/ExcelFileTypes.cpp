/*
 * Decides by extension alone whether a path counts as a workbook.
 */
#include "Ruvex.UseCase/Runners/Folders/ExcelFileTypes.h"

#include "Ruvex.Core/Text/CaseFolding.h"

namespace Ruvex::UseCase {

bool ExcelFileTypes::HasExcelExtension(std::string_view path) {
  // The folder part is cut off first, so the dot in "/a.xlsx/readme" is not taken for an
  // extension.
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot);
  for (auto known : Extensions)
    if (Core::Text::EqualsOrdinalIgnoreCase(ext, known)) return true;
  return false;
}

}  // namespace Ruvex::UseCase
