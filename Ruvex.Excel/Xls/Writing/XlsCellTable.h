#pragma once
// The cell table of one worksheet of an editable legacy workbook: ROW records
// and cell records indexed by row and column, over the sheet's own record
// list. Changing a cell's or row's style edits its record in place; adding a
// row or a blank cell marks the table changed, and the table region of the
// sheet (ROW, cell and DBCELL records) is then rebuilt on write in blocks of
// 32 rows with fresh DBCELL records, the INDEX and DIMENSIONS records to
// match. An unchanged table is written as it was read.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Xls/Writing/XlsRawRecord.h"
#include "Ruvex.Excel/Xls/Writing/XlsRecordWriter.h"

namespace Ruvex::Excel::Xls {

class XlsCellTable {
 public:
  // Indexes the records of a worksheet (BOF to EOF). The records must outlive
  // the table and keep their number while it is used.
  explicit XlsCellTable(std::vector<XlsRawRecord>& records);

  // Rows with a ROW record or a cell, lowest and highest; none when empty.
  std::optional<std::uint16_t> FirstRow() const;
  std::optional<std::uint16_t> LastRow() const;

  // The style (XF index) of a cell, none when the cell does not exist.
  std::optional<std::uint16_t> CellXf(std::uint16_t row, std::uint16_t col) const;
  void SetCellXf(std::uint16_t row, std::uint16_t col, std::uint16_t xf);
  // A BLANK cell of that style; the cell must not exist.
  void AddBlank(std::uint16_t row, std::uint16_t col, std::uint16_t xf);
  // Columns of the cells of a row, ascending.
  std::vector<std::uint16_t> ColumnsOf(std::uint16_t row) const;

  bool HasRow(std::uint16_t row) const;
  // The body of the row's ROW record, created when missing with the sheet's
  // default height and no style.
  std::string& RowBody(std::uint16_t row);
  // The row's own style, none when the row is not formatted or has no record.
  std::optional<std::uint16_t> RowXf(std::uint16_t row) const;
  void SetRowXf(std::uint16_t row, std::uint16_t xf);
  // Every ROW record's body, in row order (existing and added).
  std::vector<std::string*> RowBodies();

  // Every cell's XF index in place: `map` gets the old index and returns the new.
  template <class F>
  void RemapCellXfs(F map) {
    Settle();
    for (const Slot& s : slots_) {
      std::string& body = BodyOf(s);
      std::size_t at = XfOffset(SidOf(s), s.Sub);
      SetU16(body, at, map(GetU16(body, at)));
    }
  }

  // Keeps the table's record positions right after a record was inserted
  // into (or removed from) the sheet's list at `at`, outside the table region.
  void RecordInserted(std::size_t at);
  void RecordRemoved(std::size_t at);
  // [first, end) became `count` records; the range must not touch the table's own.
  void RangeReplaced(std::size_t first, std::size_t end, std::size_t count);

  bool Changed() const noexcept { return changed_; }
  // At most how many bytes a rebuild writes beyond the records as read.
  std::size_t GrowthBound() const noexcept;
  // Writes the whole sheet: its records, with the table region rebuilt when changed.
  void WriteSheet(XlsRecordWriter& out) const;
  // Writes a worksheet's records as they are, with the INDEX record's DBCELL
  // and DEFCOLWIDTH positions set to where they land.
  static void WriteAsRead(const std::vector<XlsRawRecord>& records, XlsRecordWriter& out);

 private:
  static constexpr std::uint32_t AddedBit = 0x80000000u;
  struct Slot {
    std::uint16_t Row = 0, Col = 0;
    std::uint32_t Record = 0;  // index into records_, or AddedBit | index into added_
    std::uint16_t Sub = 0;     // position inside a MULRK or MULBLANK
  };

  static std::uint16_t GetU16(const std::string& b, std::size_t at);
  static void SetU16(std::string& b, std::size_t at, std::uint16_t v);
  static std::size_t XfOffset(std::uint16_t sid, std::uint16_t sub);
  std::uint16_t SidOf(const Slot& s) const;
  std::string& BodyOf(const Slot& s);
  const std::string& BodyOf(const Slot& s) const;
  const Slot* Find(std::uint16_t row, std::uint16_t col) const;
  std::pair<std::vector<Slot>::const_iterator, std::vector<Slot>::const_iterator> SlotsOfRow(std::uint16_t row) const;
  void Index();
  void WriteRebuilt(XlsRecordWriter& out) const;

  std::vector<XlsRawRecord>& records_;
  // Cells added since the last ordered walk wait here, so that adding many
  // is not a shift of the whole table each; walks merge them in first.
  void Settle() const;

  mutable std::vector<Slot> slots_;  // sorted by (row, column)
  mutable std::map<std::pair<std::uint16_t, std::uint16_t>, Slot> pending_;
  std::map<std::uint16_t, std::uint32_t> rowRecords_;  // row -> record index
  std::vector<XlsRawRecord> added_;                    // added BLANK cells
  std::map<std::uint16_t, XlsRawRecord> addedRows_;    // added ROW records
  // The table region [regionBegin_, regionEnd_) of records_; empty when the
  // sheet has no cells, then new rows go in at regionBegin_.
  std::size_t regionBegin_ = 0, regionEnd_ = 0;
  std::uint16_t defaultRowHeight_ = 0x00FF;
  bool changed_ = false;
};

}  // namespace Ruvex::Excel::Xls
