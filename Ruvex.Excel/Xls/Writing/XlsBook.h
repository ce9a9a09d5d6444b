#pragma once
// An editable legacy workbook (BIFF8) that keeps what it does not edit: the
// workbook stream as raw records per substream (globals, then each sheet),
// with a cell table per worksheet built when first asked for, and every
// other stream and storage of the compound file. Writing puts the records
// back in order, with BOUNDSHEET positions set to where each sheet lands, so
// an unchanged book writes a workbook stream identical to the one it read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Formats/CfbNode.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"
#include "Ruvex.Excel/Xls/Writing/XlsCellTable.h"
#include "Ruvex.Excel/Xls/Writing/XlsRawRecord.h"

namespace Ruvex::Excel::Xls {

// A workbook stream in the older BIFF5 format (Excel 5.0/95), which this model does not edit.
class XlsBiff5Exception : public XlsRecordException {
 public:
  using XlsRecordException::XlsRecordException;
};

class XlsBook {
 public:
  // Reads the book from the root of a plain (unencrypted) compound file. A
  // stream that cannot be split into substreams raises XlsRecordException;
  // a BIFF5 stream XlsBiff5Exception.
  static XlsBook Read(const Formats::CompoundFile& file);

  XlsBook(XlsBook&&) noexcept;
  XlsBook& operator=(XlsBook&&) noexcept;
  ~XlsBook();

  const std::vector<XlsRawRecord>& Globals() const noexcept { return globals_.Records; }
  XlsRawRecord& Global(std::size_t at) { return globals_.Records.at(at); }
  // Globals records are inserted and removed through the book, which keeps
  // its BOUNDSHEET positions in step.
  void InsertGlobal(std::size_t at, XlsRawRecord record);
  void RemoveGlobal(std::size_t at);

  std::size_t SheetCount() const noexcept { return sheets_.size(); }
  const std::string& SheetName(std::size_t sheet) const;
  std::optional<std::size_t> SheetIndex(const std::string& name) const;
  // The body of the sheet's BOUNDSHEET record (visibility at byte 4).
  std::string& BoundSheet(std::size_t sheet);
  std::vector<XlsRawRecord>& SheetRecords(std::size_t sheet);
  // Inserts into a sheet's records, outside its cell table region.
  void InsertSheetRecord(std::size_t sheet, std::size_t at, XlsRawRecord record);
  void RemoveSheetRecord(std::size_t sheet, std::size_t at);
  // Replaces the records [first, end) of a sheet, outside its cell table region.
  void ReplaceSheetRecords(std::size_t sheet, std::size_t first, std::size_t end, std::vector<XlsRawRecord> records);
  // A sheet whose first record is a chart BOF.
  bool IsChartSheet(std::size_t sheet) const;
  // The worksheet's cell table, indexed on the first call.
  XlsCellTable& Cells(std::size_t sheet);

  // The workbook stream and the whole compound file.
  std::string WriteStream() const;
  std::string WriteFile() const;

 private:
  XlsBook() = default;
  struct Sheet;

  Formats::CfbNode root_;  // without the workbook stream, which is rebuilt on write
  std::string streamName_;
  XlsSubstream globals_;
  std::vector<std::size_t> boundSheets_;  // per sheet: its BOUNDSHEET's record index in the globals
  std::vector<std::string> names_;        // per sheet
  // Substreams after the globals in stream order; those no BOUNDSHEET names are kept where they were.
  std::vector<std::unique_ptr<Sheet>> substreams_;
  std::vector<std::size_t> sheets_;  // per sheet: its substream
};

}  // namespace Ruvex::Excel::Xls
