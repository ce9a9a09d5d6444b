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

#include "Ruvex.Core/Model/BookExtras.h"
#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Core/Model/SheetKind.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Ooxml/StruckText.h"

namespace Ruvex::Excel {

class LazyChartExNames;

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

  // Defined names, VBA modules and Power Query queries. Each of the three is
  // read on its own: a failure leaves that one null, flagged and reported
  // ("Excel.ReadNames", "Excel.ReadMacros", "Excel.ReadQueries"); ReadExtras
  // itself never fails.
  static Core::Model::BookExtras ReadExtras(const std::string& path, const Password& password,
                                            BookReadDiagnostics& diagnostics);
  // scopeNotes: names whose scope sheet was not found.
  static std::vector<Core::Model::DefinedName> ReadDefinedNames(const std::string& path, const Password& password,
                                                                std::vector<std::string>& scopeNotes);
  // Sorted by name; empty without a VBA project.
  static std::vector<Core::Model::VbaModule> ReadVbaModules(const std::string& path, const Password& password);
  // Empty when no custom XML item holds query data.
  static std::vector<Core::Model::PowerQuery> ReadPowerQueries(const std::string& path, const Password& password);
  // Whether a package entry is a custom XML item (customXml/item1.xml), not
  // its properties or relationships.
  static bool IsCustomXmlItem(std::string_view path);

  // Drawing objects of a package sheet. TryReadObjects reports a failure
  // ("Excel.ReadObjects") and gives null: the sheet's objects are unreadable.
  using ObjectList = Core::Model::Sheet::ObjectList;
  static ObjectList TryReadObjects(const Formats::ZipArchive& archive, const std::string& sheetPart);
  static std::vector<Core::Model::SheetObject> ReadObjects(const Formats::ZipArchive& archive,
                                                           const std::string& sheetPart);
  // Objects in `objectNamespace` of a drawing part; without cell anchors (shapes
  // on a chart) every object is anchored at A1.
  static std::vector<Core::Model::SheetObject> ReadObjectsIn(const Formats::ZipArchive& archive,
                                                             const std::string& drawingPart,
                                                             std::string_view objectNamespace, bool hasCellAnchors);
  static std::optional<std::string> NameOf(const Formats::XmlElement& object, std::string_view objectNamespace);
  static std::optional<std::string> GeometryOf(const Formats::XmlElement& object, std::string_view objectNamespace);
  // EMU; 0 when absent. Text that is no integer raises FormatException.
  static std::int64_t SizeOf(const Formats::XmlElement& object, std::string_view objectNamespace,
                             std::string_view attribute);
  static StruckText TxBodyText(const Formats::XmlElement* txBody);
  static StruckText DiagramText(const Formats::ZipArchive& archive, const std::string& drawingPart,
                                const std::optional<std::string>& dataRelId);
  static std::optional<std::string> DataRelIdOf(const Formats::XmlElement& frame);

  // Charts of a package sheet or chart sheet. A failure is reported
  // ("Excel.ReadCharts") and gives null: the sheet's charts are unreadable.
  using ChartList = Core::Model::Sheet::ChartList;
  static ChartList TryReadCharts(const Formats::ZipArchive& archive, const std::string& sheetPart,
                                 LazyChartExNames* chartExNames);
  static SheetPtr BuildChartSheet(const Formats::ZipArchive& archive, const std::string& sheetName,
                                  const std::string& sheetPart, LazyChartExNames* chartExNames);
};

}  // namespace Ruvex::Excel
