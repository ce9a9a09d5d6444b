#pragma once
// The workbook extensions that folder comparisons take part in; the desktop
// file picker filters by the same list.

#include <array>
#include <string_view>

namespace Ruvex::UseCase {

class ExcelFileTypes {
 public:
  static constexpr std::array<std::string_view, 6> Extensions{".xlsx", ".xlsm", ".xls", ".xltx", ".xltm", ".xlt"};

  // The extension (from the file name's last dot) is one of them, ignoring case.
  static bool HasExcelExtension(std::string_view path);
};

}  // namespace Ruvex::UseCase
