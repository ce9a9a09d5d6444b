/*
 * Indexes the cells and rows of one worksheet's raw records, lets formats be read and changed in
 * place, and writes the sheet back. Index turns cells into slots sorted by row and column; added
 * blanks wait in pending_ until Settle merges them. Changing an existing body leaves changed_
 * alone, so WriteSheet copies the records and patches positions; an added cell or row sets it, and
 * WriteRebuilt lays out the row blocks anew. Slots and rowRecords_ hold record indexes, so whoever
 * edits the record list has to report it through RecordInserted, RecordRemoved or RangeReplaced.
 */
#include "Ruvex.Excel/Xls/Writing/XlsCellTable.h"

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

namespace {

using Formats::LoadU16;
using Formats::LoadU32;
using Formats::StoreLE;

// Rows that share one DBCELL in a rebuilt table; GrowthBound sizes its reserve by the same number.
constexpr std::size_t kRowsPerBlock = 32;

bool IsCell(std::uint16_t sid) {
  switch (sid) {
    case Sid::Blank:
    case Sid::Number:
    case Sid::Label:
    case Sid::BoolErr:
    case Sid::Rk:
    case Sid::MulRk:
    case Sid::MulBlank:
    case Sid::LabelSst:
    case Sid::Formula:
    case Sid::RString:
      return true;
    default:
      return false;
  }
}

// Besides rows and cells this takes in the records that trail a cell, such as the STRING with a
// formula's result. Those can stretch the region in Index but cannot open it.
bool IsTableRecord(std::uint16_t sid) {
  return IsCell(sid) || sid == Sid::Row || sid == Sid::DbCell || sid == Sid::String || sid == Sid::Array ||
         sid == Sid::ShrFmla || sid == Sid::Table || sid == Sid::Continue;
}

}  // namespace

// The length check turns a truncated body into an XlsRecordException instead of a read past its
// end.
std::uint16_t XlsCellTable::GetU16(const std::string& b, std::size_t at) {
  if (at + 2 > b.size()) throw XlsRecordException("cell record too short");
  return LoadU16(b, at);
}

void XlsCellTable::SetU16(std::string& b, std::size_t at, std::uint16_t v) {
  if (at + 2 > b.size()) throw XlsRecordException("cell record too short");
  StoreLE<std::uint16_t>(b, at, v);
}

// Byte offset of a cell's format index in its record body. The multi-cell records begin with row
// and first column (4 bytes), followed by entries of 6 bytes in a MULRK and 2 in a MULBLANK: sub 2
// is at 4 + 12 = 16 in the former and at 4 + 4 = 8 in the latter.
std::size_t XlsCellTable::XfOffset(std::uint16_t sid, std::uint16_t sub) {
  if (sid == Sid::MulRk) return 4 + 6 * static_cast<std::size_t>(sub);
  if (sid == Sid::MulBlank) return 4 + 2 * static_cast<std::size_t>(sub);
  return 4;
}

XlsCellTable::XlsCellTable(std::vector<XlsRawRecord>& records) : records_(records) { Index(); }

void XlsCellTable::Index() {
  bool seen = false;
  // The record count stands for "not found" in all three, so the std::min for an empty table picks
  // whichever exists, or the end of the list.
  std::size_t dimensions = records_.size(), window2 = records_.size(), lastEof = records_.size();
  if (!records_.empty() && records_.back().Sid == Sid::Eof) lastEof = records_.size() - 1;
  slots_.reserve(records_.size());  // one cell a record, but for MULRK and MULBLANK
  ForEachOwnRecord(records_, [&](std::size_t i) {
    const XlsRawRecord& r = records_[i];
    if (r.Sid == Sid::Dimensions && dimensions == records_.size()) dimensions = i;
    if (r.Sid == Sid::Window2 && window2 == records_.size()) window2 = i;
    if (r.Sid == Sid::DefaultRowHeight && r.Body.size() >= 4) defaultRowHeight_ = LoadU16(r.Body, 2);
    if (!IsTableRecord(r.Sid)) return;
    // A CONTINUE belongs to the table only right after it: the drawing's text records have theirs too.
    if (r.Sid == Sid::Continue && (!seen || regionEnd_ != i)) return;
    if (r.Sid == Sid::Row || IsCell(r.Sid)) {
      if (!seen) regionBegin_ = i;
      seen = true;
    }
    // Each table record after the first row or cell moves the end, so a foreign record between two
    // table records falls inside the region.
    if (seen) regionEnd_ = i + 1;
    if (r.Sid == Sid::Row) {
      if (r.Body.size() < 16) throw XlsRecordException("ROW record too short");
      rowRecords_.emplace(LoadU16(r.Body, 0), static_cast<std::uint32_t>(i));
      return;
    }
    if (!IsCell(r.Sid)) return;
    if (r.Body.size() < 6) throw XlsRecordException("cell record too short");
    const std::uint16_t row = LoadU16(r.Body, 0), first = LoadU16(r.Body, 2);
    std::size_t count = 1;
    if (r.Sid == Sid::MulRk || r.Sid == Sid::MulBlank) {
      const std::size_t each = r.Sid == Sid::MulRk ? 6 : 2;
      // Six bytes are fixed: row, first column and last column. The number of cells comes from the
      // length, not from the last column: a MULRK body of 18 bytes holds (18 - 6) / 6 = 2 cells.
      if (r.Body.size() < 6 + each || (r.Body.size() - 6) % each != 0)
        throw XlsRecordException("MULRK or MULBLANK record of a wrong length");
      count = (r.Body.size() - 6) / each;
    }
    // Columns past 0xFF get no slot: a MULBLANK with four entries from column 254 yields slots for
    // 254 and 255.
    for (std::size_t k = 0; k < count && first + k <= 0xFF; ++k)
      slots_.push_back(
          {row, static_cast<std::uint16_t>(first + k), static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(k)});
  });
  if (!seen) {
    // An empty table goes where writers put it: after DIMENSIONS, else before WINDOW2 or the EOF.
    regionBegin_ = dimensions < records_.size() ? dimensions + 1 : std::min(window2, lastEof);
    // Begin equal to end marks an empty region; a record inserted at this very index pushes it
    // along.
    regionEnd_ = regionBegin_;
  }
  // The sort is stable so that two records for the same cell keep their stream order, and Find
  // answers with the earlier one.
  std::stable_sort(slots_.begin(), slots_.end(),
                   [](const Slot& a, const Slot& b) { return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col; });
}

// AddedBit in Record marks an index into added_ instead of records_. AddBlank puts nothing but
// BLANK records there, so the id needs no lookup.
std::uint16_t XlsCellTable::SidOf(const Slot& s) const {
  return (s.Record & AddedBit) ? Sid::Blank : records_[s.Record].Sid;
}

std::string& XlsCellTable::BodyOf(const Slot& s) {
  return (s.Record & AddedBit) ? added_[s.Record & ~AddedBit].Body : records_[s.Record].Body;
}

const std::string& XlsCellTable::BodyOf(const Slot& s) const {
  return (s.Record & AddedBit) ? added_[s.Record & ~AddedBit].Body : records_[s.Record].Body;
}

// Searches the sorted slots first, then the cells not merged yet. The pointer holds until the next
// merge in Settle, which replaces slots_ and clears pending_.
const XlsCellTable::Slot* XlsCellTable::Find(std::uint16_t row, std::uint16_t col) const {
  auto it = std::lower_bound(slots_.begin(), slots_.end(), std::pair{row, col}, [](const Slot& s, auto key) {
    return s.Row != key.first ? s.Row < key.first : s.Col < key.second;
  });
  if (it != slots_.end() && it->Row == row && it->Col == col) return &*it;
  auto added = pending_.find({row, col});
  return added == pending_.end() ? nullptr : &added->second;
}

// Merges the pending cells in one linear pass, so that a series of AddBlank calls does not shift
// the whole vector each time. No cell is in both lists, because AddBlank refuses one that Find
// knows. Being const, it runs inside read calls such as ColumnsOf, so threads that only read one
// table still need a lock.
void XlsCellTable::Settle() const {
  if (pending_.empty()) return;
  std::vector<Slot> merged;
  merged.reserve(slots_.size() + pending_.size());
  auto added = pending_.begin();
  for (const Slot& s : slots_) {
    for (; added != pending_.end() && added->first < std::pair{s.Row, s.Col}; ++added) merged.push_back(added->second);
    merged.push_back(s);
  }
  for (; added != pending_.end(); ++added) merged.push_back(added->second);
  slots_.swap(merged);
  pending_.clear();
}

// Takes the smallest front entry of four ordered sources: merged cells, pending cells, ROW records
// read and ROW records added. A row without cells counts if it has a ROW record; with no source
// filled the result is none.
std::optional<std::uint16_t> XlsCellTable::FirstRow() const {
  std::optional<std::uint16_t> r;
  if (!slots_.empty()) r = slots_.front().Row;
  // 0xFFFF is the largest row number, so it loses to any candidate while no row has been found.
  if (!pending_.empty()) r = std::min(r.value_or(0xFFFF), pending_.begin()->first.first);
  if (!rowRecords_.empty()) r = std::min(r.value_or(0xFFFF), rowRecords_.begin()->first);
  if (!addedRows_.empty()) r = std::min(r.value_or(0xFFFF), addedRows_.begin()->first);
  return r;
}

std::optional<std::uint16_t> XlsCellTable::LastRow() const {
  std::optional<std::uint16_t> r;
  if (!slots_.empty()) r = slots_.back().Row;
  if (!pending_.empty()) r = std::max(r.value_or(0), pending_.rbegin()->first.first);
  if (!rowRecords_.empty()) r = std::max(r.value_or(0), rowRecords_.rbegin()->first);
  if (!addedRows_.empty()) r = std::max(r.value_or(0), addedRows_.rbegin()->first);
  return r;
}

std::optional<std::uint16_t> XlsCellTable::CellXf(std::uint16_t row, std::uint16_t col) const {
  const Slot* s = Find(row, col);
  if (!s) return std::nullopt;
  return GetU16(BodyOf(*s), XfOffset(SidOf(*s), s->Sub));
}

// Overwrites two bytes in the body, whether the cell was read or added. In a MULRK or MULBLANK the
// slot's Sub picks the entry, so the neighbours keep their formats. Lengths and record order stay
// the same, which is why changed_ is not set. A missing cell throws; AddBlank is the way to create
// one.
void XlsCellTable::SetCellXf(std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
  const Slot* s = Find(row, col);
  if (!s) throw std::out_of_range("col");
  SetU16(BodyOf(*s), XfOffset(SidOf(*s), s->Sub), xf);
}

void XlsCellTable::AddBlank(std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
  if (col > 0xFF) throw std::out_of_range("col");
  if (Find(row, col)) throw std::invalid_argument("col");
  std::string body;
  Formats::AppendLE<std::uint16_t>(body, row);
  Formats::AppendLE<std::uint16_t>(body, col);
  Formats::AppendLE<std::uint16_t>(body, xf);
  added_.push_back({Sid::Blank, std::move(body)});
  // Sub is 0 because WriteRebuilt skips slots with any other value.
  pending_.emplace(std::pair{row, col}, Slot{row, col, AddedBit | static_cast<std::uint32_t>(added_.size() - 1), 0});
  changed_ = true;
}

// Settles first, so the range includes added cells. Both iterators are equal when the row has no
// cell, and they become invalid when a later call merges pending cells.
std::pair<std::vector<XlsCellTable::Slot>::const_iterator, std::vector<XlsCellTable::Slot>::const_iterator>
XlsCellTable::SlotsOfRow(std::uint16_t row) const {
  Settle();
  auto first =
      std::lower_bound(slots_.begin(), slots_.end(), row, [](const Slot& s, std::uint16_t r) { return s.Row < r; });
  auto last = std::upper_bound(first, slots_.end(), row, [](std::uint16_t r, const Slot& s) { return r < s.Row; });
  return {first, last};
}

std::vector<std::uint16_t> XlsCellTable::ColumnsOf(std::uint16_t row) const {
  std::vector<std::uint16_t> cols;
  const auto [first, last] = SlotsOfRow(row);
  // Duplicates of a column are neighbours in the sorted slots, so comparing with the last one
  // taken is enough.
  for (auto it = first; it != last; ++it)
    if (cols.empty() || cols.back() != it->Col) cols.push_back(it->Col);
  return cols;
}

bool XlsCellTable::HasRow(std::uint16_t row) const { return rowRecords_.count(row) || addedRows_.count(row); }

// Creates the ROW record when the row has none, so even a call that just looks marks the table as
// changed and causes a rebuild on write. HasRow and RowXf ask without that effect.
std::string& XlsCellTable::RowBody(std::uint16_t row) {
  if (auto it = rowRecords_.find(row); it != rowRecords_.end()) return records_[it->second].Body;
  auto it = addedRows_.find(row);
  if (it == addedRows_.end()) {
    // The fields below add up to 16 bytes, the length Index demands of a ROW and the one
    // WriteRebuilt counts on for its DBCELL offsets.
    std::string body;
    Formats::AppendLE<std::uint16_t>(body, row);
    Formats::AppendLE<std::uint16_t>(body, 0);  // first and last column, set on write
    Formats::AppendLE<std::uint16_t>(body, 0);
    Formats::AppendLE<std::uint16_t>(body, defaultRowHeight_ & 0x7FFF);
    Formats::AppendLE<std::uint32_t>(body, 0);
    Formats::AppendLE<std::uint16_t>(body, 0x0100);  // the reserved bit writers set
    Formats::AppendLE<std::uint16_t>(body, 0x000F);  // the default cell style
    it = addedRows_.emplace(row, XlsRawRecord{Sid::Row, std::move(body)}).first;
    changed_ = true;
  }
  return it->second.Body;
}

std::optional<std::uint16_t> XlsCellTable::RowXf(std::uint16_t row) const {
  const std::string* body = nullptr;
  if (auto it = rowRecords_.find(row); it != rowRecords_.end()) body = &records_[it->second].Body;
  if (auto it = addedRows_.find(row); it != addedRows_.end()) body = &it->second.Body;
  // Bit 0x0080 says that the row has a format of its own; without it the index at byte 14 does not
  // apply.
  if (!body || !(LoadU16(*body, 12) & 0x0080)) return std::nullopt;
  return static_cast<std::uint16_t>(LoadU16(*body, 14) & 0x0FFF);
}

// Sets the flag that RowXf tests and replaces the low 12 bits at byte 14, keeping the upper four:
// 0x100F with format 0x0023 becomes 0x1023.
void XlsCellTable::SetRowXf(std::uint16_t row, std::uint16_t xf) {
  std::string& body = RowBody(row);
  StoreLE<std::uint16_t>(body, 12, static_cast<std::uint16_t>(LoadU16(body, 12) | 0x0080));
  StoreLE<std::uint16_t>(body, 14, static_cast<std::uint16_t>((LoadU16(body, 14) & 0xF000) | (xf & 0x0FFF)));
}

// Collects the bodies in row order across read and added rows. Pointers to read rows lead into
// records_, so inserting or removing records there can leave them dangling.
std::vector<std::string*> XlsCellTable::RowBodies() {
  std::vector<std::pair<std::uint16_t, std::string*>> rows;
  for (auto& [row, index] : rowRecords_) rows.emplace_back(row, &records_[index].Body);
  for (auto& [row, record] : addedRows_) rows.emplace_back(row, &record.Body);
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string*> out;
  for (auto& r : rows) out.push_back(r.second);
  return out;
}

// Shifts the indexes only; the caller inserts the record itself. With a region of 10 to 50 (end
// excluded), an insert at 10 counts as before the table and gives 11 to 51, one at 50 changes
// nothing, and 11 to 49 are refused.
void XlsCellTable::RecordInserted(std::size_t at) {
  if (at > regionBegin_ && at < regionEnd_) throw std::invalid_argument("at");
  if (at > regionBegin_) return;
  ++regionBegin_, ++regionEnd_;
  // Added cells index added_, which an insert into records_ does not move.
  for (Slot& s : slots_)
    if (!(s.Record & AddedBit)) ++s.Record;
  for (auto& [row, index] : rowRecords_) ++index;
}

// Does for a whole range what RecordInserted and RecordRemoved do for one record. Replacing [2, 5)
// by one record gives a delta of 1 - 3 = -2, so a region of 10 to 50 becomes 8 to 48. The delta
// can be negative, hence the signed arithmetic.
void XlsCellTable::RangeReplaced(std::size_t first, std::size_t end, std::size_t count) {
  if (first < regionEnd_ && end > regionBegin_) throw std::invalid_argument("first");
  // The second test matters for an empty region: records replaced from its index on lie behind it
  // and leave it in place, while a pure insertion there moves it, as in RecordInserted.
  if (first > regionBegin_ || (first == regionBegin_ && end > first)) return;
  const long delta = static_cast<long>(count) - static_cast<long>(end - first);
  regionBegin_ = static_cast<std::size_t>(static_cast<long>(regionBegin_) + delta);
  regionEnd_ = static_cast<std::size_t>(static_cast<long>(regionEnd_) + delta);
  for (Slot& s : slots_)
    if (!(s.Record & AddedBit)) s.Record = static_cast<std::uint32_t>(static_cast<long>(s.Record) + delta);
  for (auto& [row, index] : rowRecords_) index = static_cast<std::uint32_t>(static_cast<long>(index) + delta);
}

// Refuses records of the region, since slots and rows point at them. For an empty region the
// record at its index lies behind it, and nothing shifts.
void XlsCellTable::RecordRemoved(std::size_t at) {
  if (at >= regionBegin_ && at < regionEnd_) throw std::invalid_argument("at");
  if (at >= regionEnd_) return;
  --regionBegin_, --regionEnd_;
  for (Slot& s : slots_)
    if (!(s.Record & AddedBit)) --s.Record;
  for (auto& [row, index] : rowRecords_) --index;
}

std::size_t XlsCellTable::GrowthBound() const noexcept {
  if (!changed_) return 0;
  // New cells and rows, and a DBCELL of at most 32 row offsets for every block of the sheet's rows.
  constexpr std::size_t blocks = (0x10000 + kRowsPerBlock - 1) / kRowsPerBlock;
  // The block part is constant, however few rows there are: 2048 blocks of 72 bytes make 147456.
  return added_.size() * (4 + 6) + addedRows_.size() * (4 + 16) + blocks * (4 + 4 + 2 * kRowsPerBlock);
}

void XlsCellTable::WriteSheet(XlsRecordWriter& out) const {
  if (changed_)
    WriteRebuilt(out);
  else
    WriteAsRead(records_, out);
}

// Copies the records, then updates the INDEX, whose positions count from the start of the stream
// and go stale when anything ahead of them changes length. DBCELL bodies can stay, as their
// offsets are relative.
void XlsCellTable::WriteAsRead(const std::vector<XlsRawRecord>& records, XlsRecordWriter& out) {
  std::optional<std::size_t> index, defColWidth;
  std::vector<std::size_t> dbCells;
  ForEachOwnRecord(records, [&](std::size_t i) {
    if (records[i].Sid == Sid::Index && !index) index = i;
    if (records[i].Sid == Sid::DefColWidth && !defColWidth) defColWidth = i;
  });
  std::optional<std::size_t> indexAt, defColWidthAt;
  int depth = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const XlsRawRecord& r = records[i];
    const std::size_t at = out.Append(r.Sid, r.Body);
    if (r.Sid == Sid::Bof) ++depth;
    // Depth 1 is the sheet itself; records of a substream nested in it, such as a chart, have no
    // place in its INDEX.
    if (depth == 1 && r.Sid == Sid::DbCell) dbCells.push_back(at);
    if (index && i == *index) indexAt = at;
    if (defColWidth && i == *defColWidth) defColWidthAt = at;
    if (r.Sid == Sid::Eof && depth > 0) --depth;
  }
  if (!indexAt) return;
  const std::string& body = records[*index].Body;
  if (body.size() != 16 + 4 * dbCells.size()) return;  // an INDEX that never matched its blocks stays as read
  // A zero means that the INDEX gave no DEFCOLWIDTH position, and it stays so. The 4 in the patch
  // offsets skips the record header.
  if (defColWidthAt && LoadU32(body, 12) != 0)
    out.PatchU32(*indexAt + 4 + 12, static_cast<std::uint32_t>(*defColWidthAt));
  for (std::size_t k = 0; k < dbCells.size(); ++k)
    out.PatchU32(*indexAt + 4 + 16 + 4 * k, static_cast<std::uint32_t>(dbCells[k]));
}

// Writes the records before the region, the row blocks, then the records after it. A block is its
// ROW records, their cells and a new DBCELL; the DBCELL records read in the region are dropped.
// Block positions are unknown when the INDEX goes out, so it gets zeros that are patched at the
// end.
void XlsCellTable::WriteRebuilt(XlsRecordWriter& out) const {
  // Has to come before the loops: SlotsOfRow settles too, and a merge there would invalidate the
  // running slot iterator.
  Settle();
  // Every row that has a ROW record or a cell, and the blocks of 32 they fall into.
  std::vector<std::uint16_t> rows;
  for (const auto& [row, index] : rowRecords_) rows.push_back(row);
  for (const auto& [row, record] : addedRows_) rows.push_back(row);
  for (const Slot& s : slots_) rows.push_back(s.Row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Blocks count the rows present, not row numbers: 33 rows, however far apart, give (33 + 31) /
  // 32 = 2.
  const std::size_t blocks = (rows.size() + kRowsPerBlock - 1) / kRowsPerBlock;

  std::optional<std::size_t> indexAt, defColWidthAt;
  bool indexHadDefColWidth = false;
  auto writeOutside = [&](std::size_t from, std::size_t to) {
    // The part after the table starts inside the sheet, past its BOF.
    int depth = from == 0 ? 0 : 1;
    for (std::size_t i = from; i < to; ++i) {
      const XlsRawRecord& r = records_[i];
      if (r.Sid == Sid::Bof) ++depth;
      const bool own = depth == 1;
      if (own && r.Sid == Sid::Index && !indexAt && r.Body.size() >= 16) {
        std::string body = r.Body.substr(0, 16);
        indexHadDefColWidth = LoadU32(body, 12) != 0;
        StoreLE<std::uint32_t>(body, 4, rows.empty() ? 0u : rows.front());
        StoreLE<std::uint32_t>(body, 8, rows.empty() ? 0u : rows.back() + 1u);
        // The INDEX needs its final length now, since every later position depends on it.
        body.append(4 * blocks, '\0');
        indexAt = out.Append(r.Sid, body);
      } else if (own && r.Sid == Sid::Dimensions && r.Body.size() >= 12 && !slots_.empty()) {
        std::string body = r.Body;
        std::uint32_t rowFirst = LoadU32(body, 0), rowLast = LoadU32(body, 4);
        std::uint16_t colFirst = LoadU16(body, 8), colLast = LoadU16(body, 10);
        // The end values are exclusive, and a stored range is widened but not narrowed: rows 5 to
        // 8 with cells in rows 3 to 9 become 3 to 10. An empty range is replaced instead, as its
        // zeros would pull the minimum to row 0.
        const bool empty = rowFirst >= rowLast || colFirst >= colLast;
        std::uint16_t minCol = 0xFF, maxCol = 0;
        for (const Slot& s : slots_) minCol = std::min(minCol, s.Col), maxCol = std::max(maxCol, s.Col);
        rowFirst = empty ? slots_.front().Row : std::min<std::uint32_t>(rowFirst, slots_.front().Row);
        rowLast = empty ? slots_.back().Row + 1u : std::max<std::uint32_t>(rowLast, slots_.back().Row + 1u);
        colFirst = empty ? minCol : std::min(colFirst, minCol);
        colLast = empty ? static_cast<std::uint16_t>(maxCol + 1) : std::max<std::uint16_t>(colLast, maxCol + 1);
        StoreLE<std::uint32_t>(body, 0, rowFirst);
        StoreLE<std::uint32_t>(body, 4, rowLast);
        StoreLE<std::uint16_t>(body, 8, colFirst);
        StoreLE<std::uint16_t>(body, 10, colLast);
        out.Append(r.Sid, body);
      } else {
        const std::size_t at = out.Append(r.Sid, r.Body);
        if (own && r.Sid == Sid::DefColWidth && !defColWidthAt) defColWidthAt = at;
      }
      if (r.Sid == Sid::Eof && depth > 0) --depth;
    }
  };

  writeOutside(0, regionBegin_);
  // Records of the region that are neither rows nor cells, before the first cell: kept ahead of the table.
  std::size_t firstCell = regionEnd_;
  for (std::size_t i = regionBegin_; i < regionEnd_; ++i)
    if (IsCell(records_[i].Sid)) {
      firstCell = i;
      break;
    }
  for (std::size_t i = regionBegin_; i < firstCell; ++i)
    if (records_[i].Sid != Sid::Row && records_[i].Sid != Sid::DbCell) out.Append(records_[i].Sid, records_[i].Body);

  std::vector<std::size_t> dbCellAt;
  // Runs once through all slots across the blocks, which works because rows is ascending and
  // contains the row of every slot.
  auto slot = slots_.begin();
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t from = b * kRowsPerBlock, to = std::min(rows.size(), from + kRowsPerBlock);
    std::optional<std::size_t> firstRowAt;
    for (std::size_t k = from; k < to; ++k) {
      const std::uint16_t row = rows[k];
      const std::string* body = nullptr;
      if (auto it = rowRecords_.find(row); it != rowRecords_.end()) body = &records_[it->second].Body;
      if (auto it = addedRows_.find(row); it != addedRows_.end()) body = &it->second.Body;
      // A row of cells without a ROW record gets none, but still takes its place in the block and
      // an offset in the DBCELL.
      if (!body) continue;
      std::string copy = *body;
      const auto cells = SlotsOfRow(row);
      if (cells.first != cells.second) {
        const std::uint16_t minCol = cells.first->Col, maxCol = std::prev(cells.second)->Col;
        const std::uint16_t colMic = LoadU16(copy, 2), colMac = LoadU16(copy, 4);
        // A ROW made by RowBody has 0 and 0 here, an empty range, so cells in columns 1 to 3 give
        // it 1 and 4. The change goes into a copy, and the stored body stays as it is.
        const bool empty = colMic >= colMac;
        StoreLE<std::uint16_t>(copy, 2, empty ? minCol : std::min(colMic, minCol));
        StoreLE<std::uint16_t>(
            copy, 4, empty ? static_cast<std::uint16_t>(maxCol + 1) : std::max<std::uint16_t>(colMac, maxCol + 1));
      }
      const std::size_t at = out.Append(Sid::Row, copy);
      if (!firstRowAt) firstRowAt = at;
    }
    std::vector<std::size_t> rowStarts;
    for (std::size_t k = from; k < to; ++k) {
      const std::uint16_t row = rows[k];
      rowStarts.push_back(out.Position());
      for (; slot != slots_.end() && slot->Row == row; ++slot) {
        if (slot->Sub != 0) continue;  // a MULRK or MULBLANK goes out once, with its first cell
        if (slot->Record & AddedBit) {
          out.Append(Sid::Blank, added_[slot->Record & ~AddedBit].Body);
          continue;
        }
        std::size_t i = slot->Record;
        out.Append(records_[i].Sid, records_[i].Body);
        // What follows a cell up to the next cell, ROW or DBCELL belongs to it, such as a
        // formula's STRING or SHRFMLA, and has to stay right behind it.
        for (++i; i < regionEnd_ && !IsCell(records_[i].Sid) && records_[i].Sid != Sid::Row &&
                  records_[i].Sid != Sid::DbCell;
             ++i)
          out.Append(records_[i].Sid, records_[i].Body);
      }
    }
    std::string body;
    const std::size_t here = out.Position();
    Formats::AppendLE<std::uint32_t>(body, static_cast<std::uint32_t>(firstRowAt ? here - *firstRowAt : 0));
    // Each row's first cell: the first from the second ROW record, the rest from the row before.
    std::size_t previous = firstRowAt ? *firstRowAt + 4 + 16 : here;
    // With two ROW records of 20 bytes from 1000 on, the cells start at 1040 and previous at 1020,
    // so the first offset is 20; if the first row's cells take 28 bytes, the second is 28.
    for (std::size_t start : rowStarts) {
      Formats::AppendLE<std::uint16_t>(body,
                                       static_cast<std::uint16_t>(std::min<std::size_t>(start - previous, 0xFFFF)));
      previous = start;
    }
    dbCellAt.push_back(out.Append(Sid::DbCell, body));
  }
  writeOutside(regionEnd_, records_.size());
  if (indexAt) {
    // An INDEX that was read with a zero here keeps it, as in WriteAsRead.
    if (defColWidthAt && indexHadDefColWidth)
      out.PatchU32(*indexAt + 4 + 12, static_cast<std::uint32_t>(*defColWidthAt));
    for (std::size_t k = 0; k < dbCellAt.size(); ++k)
      out.PatchU32(*indexAt + 4 + 16 + 4 * k, static_cast<std::uint32_t>(dbCellAt[k]));
  }
}

}  // namespace Ruvex::Excel::Xls
