#pragma once
// The one entry through which the rest of the system reads a workbook file.
// Every operation takes the path and an optional password, opens the file
// (told apart by content), reads what was asked, closes it and returns model
// objects with the notices of what could not be read. Failures are workbook
// errors (WorkbookFileException and its kind) or SheetNotFoundException.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Core/Model/SheetKind.h"
#include "Ruvex.Excel/BookReadDiagnostics.h"

namespace Ruvex::Excel {

struct SheetInfo {
  std::string Name;
  Core::Model::SheetKind Kind = Core::Model::SheetKind::Worksheet;
  friend bool operator==(const SheetInfo&, const SheetInfo&) = default;
};

class ExcelReader {
 public:
  using SheetPtr = std::shared_ptr<const Core::Model::Sheet>;
  using Password = std::optional<std::string>;
  // Which sheets to read, by name; empty reads every sheet.
  using SheetFilter = std::function<bool(const std::string& name)>;

  static std::vector<std::string> ReadSheetNames(const std::string& path, const Password& password = std::nullopt);
  static std::vector<SheetInfo> ReadSheetInfos(const std::string& path, const Password& password = std::nullopt);
  static std::vector<SheetPtr> ReadSheets(const std::string& path, bool readFormulas, const Password& password,
                                          BookReadDiagnostics& diagnostics, bool& usesDate1904,
                                          const SheetFilter& sheetNames = {});
  // Looked up by exact, case-sensitive name; SheetNotFoundException with the
  // names the workbook has otherwise.
  static SheetPtr ReadSheet(const std::string& path, const std::string& sheetName, bool readFormulas,
                            const Password& password = std::nullopt);
};

}  // namespace Ruvex::Excel
