#pragma once
// The reader of legacy binary workbooks (BIFF8 records in a compound file):
// sheets, the sheet list, defined names, VBA modules and Power Query queries.
// Every entry takes an opened LegacyXlsFile and never opens or closes it.
// The records pass through one pipeline: the workbook stream of the plain
// compound file, filtered by substream when only some sheets are wanted, read
// record by record into a listener; a pass that meets a damaged FONT, OBJ or
// INTERFACEHDR record is run once more over a repaired copy.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Model/DefinedName.h"
#include "Ruvex.Core/Model/PowerQuery.h"
#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Core/Model/SheetKind.h"
#include "Ruvex.Core/Model/VbaModule.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingScanner.h"
#include "Ruvex.Excel/Xls/LegacyXlsFile.h"
#include "Ruvex.Excel/Xls/Records/BiffRecordReader.h"
#include "Ruvex.Excel/Xls/XlsRecordListener.h"

namespace Ruvex::Excel {

class XlsReader {
 public:
  using SheetPtr = std::shared_ptr<const Core::Model::Sheet>;
  using TargetSet = std::function<bool(const std::string& name)>;
  using SheetInfoList = std::vector<std::pair<std::string, Core::Model::SheetKind>>;

  static std::vector<SheetPtr> ReadSheets(LegacyXlsFile& file, bool readFormulas, bool& usesDate1904,
                                          const TargetSet& sheetNames = {});
  // Null when there is no sheet of that name (ordinal); `available` lists
  // the worksheets and chart sheets.
  static SheetPtr ReadSheet(LegacyXlsFile& file, const std::string& sheetName, bool readFormulas,
                            std::vector<std::string>& available);
  static SheetInfoList ReadSheetInfos(LegacyXlsFile& file);
  static std::vector<Core::Model::DefinedName> ReadDefinedNames(LegacyXlsFile& file,
                                                                std::vector<std::string>& scopeNotes);
  static std::vector<Core::Model::VbaModule> ReadVbaModules(LegacyXlsFile& file);
  static std::vector<Core::Model::PowerQuery> ReadPowerQueries(LegacyXlsFile& file);
  static std::vector<Core::Model::PowerQuery> ReadPowerQueriesCore(const Formats::CompoundFile& file);

  // The drawing data of every sheet substream, in sheet-index order, read by
  // a walk of its own over the workbook stream; filter: sheet index → wanted.
  static std::vector<Xls::XlsSheetDrawing> ReadSheetEscherData(LegacyXlsFile& file,
                                                               const Xls::XlsDrawingScanner::Filter& filter);
  static std::vector<Xls::XlsSheetDrawing> ReadSheetEscherDataCore(const Formats::CompoundFile& file,
                                                                   const Xls::XlsDrawingScanner::Filter& filter);

  // The records the sheet list needs.
  static bool IsSheetListRecord(std::uint16_t sid) noexcept;
  // The name of a query table from a QSI record (header included).
  static std::optional<std::string> ParseQsiName(std::string_view serialized);

  // One pass of the pipeline over a workbook stream: the first record is
  // checked for BIFF5, FONT, OBJ and INTERFACEHDR records must read, and the
  // listener may stop the reading.
  static void Pump(const std::string& path, std::string_view stream, Xls::XlsRecordListener& listener,
                   const Xls::BiffRecordReader::Filter& filter);
  // Runs pass(stream) over the workbook stream; when it fails with a record
  // failure, once more over a repaired copy (reported, not counted) or, when
  // nothing could be repaired, the first failure is raised.
  static void Process(LegacyXlsFile& file, const std::function<void(std::string_view stream)>& pass);
  // Failures that are no workbook errors: the compound file's own diagnosis,
  // else a damaged record as a corrupt workbook, else the failure itself.
  static void DiagnosingContainer(const std::string& path, const std::function<void()>& body);
};

}  // namespace Ruvex::Excel
