#pragma once
// Turns the record stream of a legacy workbook into the sheets of the
// workbook model: cell contents (numbers as the package reader writes them,
// shared and inline strings), struck-through ranges from fonts, cell formats
// and string runs, formulas as R1C1 text (shared, array and data-table
// formulas resolved for each cell), comments from notes and their text boxes,
// hyperlinks with tooltips, and the formula cells without a saved result.
// Values are gathered while the records stream past; formulas are rendered
// once the stream has ended, against the link table of the globals. Drawing
// objects and charts come from the drawing data scanned on its own
// (XlsSheetDrawing), paired with the text boxes gathered here.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Excel/Ooxml/CellTable.h"
#include "Ruvex.Excel/Ooxml/PositionMap.h"
#include "Ruvex.Excel/Xls/Drawing/XlsObjectParser.h"
#include "Ruvex.Excel/Xls/Drawing/XlsSheetDrawing.h"
#include "Ruvex.Excel/Xls/Formula/XlsLinkTable.h"
#include "Ruvex.Excel/Xls/Records/SubstreamTracker.h"
#include "Ruvex.Excel/Xls/Records/XlsHyperlink.h"
#include "Ruvex.Excel/Xls/Records/XlsSharedStrings.h"
#include "Ruvex.Excel/Xls/XlsRecordListener.h"

namespace Ruvex::Excel::Xls {

class StubWorkbookCollector;

class CellCollector final : public XlsRecordListener {
 public:
  using SheetPtr = std::shared_ptr<const Core::Model::Sheet>;
  // Which sheets to build, by name; empty builds every sheet.
  using TargetSet = std::function<bool(const std::string& name)>;

  CellCollector(std::string path, bool readFormulas, TargetSet targets);
  void SetStub(const StubWorkbookCollector* stub) noexcept { stub_ = stub; }

  bool ProcessRecord(const BiffRecord& record) override;

  // The record filter: keeps the globals, the substream framing and the
  // records of wanted sheets.
  bool Keep(std::uint16_t sid) const;
  bool IsWantedSubstream(int index) const;
  // Names of the worksheets and chart sheets among the sheet substreams seen.
  std::vector<std::string> TargetSheetNames() const;
  // The BOUNDSHEET records seen: a book lists at least one sheet.
  std::size_t SheetListCount() const noexcept { return sheetNames_.size(); }
  bool Uses1904() const noexcept { return date1904_; }

  // drawings: one per sheet substream (a shorter list stands for no drawings).
  std::vector<SheetPtr> BuildSheets(const std::vector<XlsSheetDrawing>& drawings);

 private:
  struct SheetData {
    CellTable Contents;
    PositionMap<std::string> Comments;
    PositionMap<std::string> Formulas;
    std::vector<Core::Model::Sheet::CellPosition> Uncached;
  };
  struct KeptFormula {
    int Sheet, Row, Column;
    std::string Tokens, Extra;
  };
  struct KeptRange {  // SHRFMLA and ARRAY
    int Sheet;
    XlsCellRange Range;
    std::string Tokens, Extra;
    std::optional<std::string> Rendered;  // an array's text, once
  };
  struct KeptTable {
    int Sheet;
    XlsCellRange Range;
    std::uint8_t Flags;
    std::uint16_t RowInputRow, ColInputRow, RowInputCol, ColInputCol;
  };
  struct LinkEntry {
    std::string Text;
    int Sheet;
    XlsCellRange Range;
  };
  using AnchorKey = std::tuple<int, int, int>;

  void OnFormula(const BiffRecord& record);
  void OnBof(const BiffRecord& record);
  void OnObj(const BiffRecord& record);
  void OnTxo(const BiffRecord& record);
  void OnLabelSst(const BiffRecord& record);
  void OnHyperlink(const BiffRecord& record);
  void Put(int row, int column, ContentText text, bool wholeStrike);
  void Put(int row, int column, ContentText text, std::optional<std::string> strike);
  bool XfStrike(std::uint16_t xf) const noexcept;
  bool FontStrike(int font) const noexcept;
  std::optional<std::string> RichStrike(const XlsString& s, bool whole) const;
  std::optional<std::string> TxoStrike(const std::vector<FontRun>& runs, const std::string& text) const;

  void ResolveFormulas();
  std::optional<std::string> ResolveExp(const class XlsLinkTable& stub, const KeptFormula& f, int r, int c);
  std::optional<std::string> DataTableText(const KeptFormula& f, int r, int c);
  SheetPtr BuildWorksheet(int index, const XlsSheetDrawing& drawing);
  SheetPtr BuildChartSheet(int index, const XlsSheetDrawing& drawing);
  Core::Model::Sheet::ObjectList TryReadObjects(int index, const XlsSheetDrawing& drawing);
  Core::Model::Sheet::ChartList TryReadCharts(int index, const XlsSheetDrawing& drawing, bool chartSheet);
  const XlsLinkTable& ChartStub();

  std::string path_;
  bool readFormulas_;
  TargetSet targets_;
  const StubWorkbookCollector* stub_ = nullptr;

  std::vector<std::string> sheetNames_;
  XlsSharedStrings sst_;
  bool sstSeen_ = false;
  std::vector<bool> fontStrikes_;
  std::vector<std::uint16_t> xfFonts_;
  bool date1904_ = false;
  SubstreamTracker tracker_;
  std::vector<SheetData> sheets_;
  Formats::GrowthGuard guard_;  // counts the cells the sheets hold

  std::vector<KeptFormula> formulas_;
  std::vector<KeptRange> shared_, arrays_;
  std::vector<KeptTable> tables_;
  std::map<AnchorKey, std::size_t> sharedIndex_, arrayIndex_, tableIndex_;
  struct NoteEntry {
    int Sheet, Row, Column, ObjectId;
  };
  std::vector<NoteEntry> notes_;
  std::vector<LinkEntry> links_, tooltips_;
  using ObjectText = XlsObjectParser::ObjectText;
  std::map<std::pair<int, int>, ObjectText> sheetTexts_;        // (sheet, object id)
  std::map<std::tuple<int, int, int>, ObjectText> chartTexts_;  // (sheet, embedded chart, object id)
  std::optional<XlsLinkTable> chartStub_;
  bool chartStubFetched_ = false;

  // A FORMULA whose string result follows in a STRING record.
  struct PendingString {
    int Row, Column;
    std::uint16_t Xf;
  };
  std::optional<PendingString> pendingFormula_;
  std::optional<std::pair<int, int>> pendingObject_;             // (sheet, object id)
  std::optional<std::tuple<int, int, int>> pendingChartObject_;  // (sheet, embedded chart, object id)
};

}  // namespace Ruvex::Excel::Xls
