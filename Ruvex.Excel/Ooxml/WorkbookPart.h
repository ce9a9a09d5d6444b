#pragma once
// What a package's workbook part says about the whole workbook: where it is,
// whether it is one, the sheets with their parts and kinds, the date system,
// the defined names, the paths of external workbooks and the VBA project part.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/DefinedName.h"
#include "Ruvex.Core/Model/SheetKind.h"
#include "Ruvex.Excel/Formula/ExternalBookRefExpander.h"
#include "Ruvex.Excel/Ooxml/DateSystem.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

struct SheetEntry {
  std::string Name;
  std::string Part;
  Core::Model::SheetKind Kind = Core::Model::SheetKind::Worksheet;
};

class WorkbookPart {
 public:
  static constexpr std::string_view DefaultPart = "xl/workbook.xml";
  static constexpr std::string_view VbaProjectType =
      "http://schemas.microsoft.com/office/2006/relationships/vbaProject";

  static std::string FindWorkbookPart(const ZipArchive& archive);
  // The workbook part's XML: missing, not a workbook, or without (named) sheets
  // is a package failure.
  static std::unique_ptr<XmlElement> LoadWorkbook(const ZipArchive& archive, const std::string& part);
  // Worksheets and chart sheets in workbook order, and the date system.
  static std::vector<SheetEntry> ReadSheetEntriesAndDates(const ZipArchive& archive, DateSystem& dates);
  static bool IsXmlTrue(const std::string* value);
  static std::vector<Core::Model::DefinedName> ReadDefinedNames(const ZipArchive& archive,
                                                                std::vector<std::string>& scopeNotes);
  // (name, formula text) of every defined name, unchecked.
  static std::vector<std::pair<std::string, std::string>> ReadRawDefinedNames(const ZipArchive& archive);
  static ExternalBookRefExpander::BookPaths ReadExternalBookPaths(const ZipArchive& archive);
  // Failures go to the failure hook ("Excel.ReadExternalLink") and give none.
  static std::optional<std::string> TryReadExternalBookPath(const ZipArchive& archive, const std::string& part);
  static std::optional<std::string> ReadExternalBookPath(const ZipArchive& archive, const std::string& part);
  static std::optional<std::string> FindVbaProjectPart(const ZipArchive& archive);
};

}  // namespace Ruvex::Excel
