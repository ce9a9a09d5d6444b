/*
 * Reads and edits column styles straight in a sheet's record list, with no copy kept between
 * calls, so each call scans the records afresh. Covering finds the record a column falls in; Xf
 * reads its style, and SetXf uses the same answer to choose between splitting that record and
 * inserting a new one. Positions found by a scan hold only until the next insert or removal.
 */
#include "Ruvex.Excel/Xls/Writing/XlsColumns.h"

#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Xls {

namespace {

using Formats::LoadU16;
using Formats::StoreLE;

constexpr std::uint16_t kLastColumn = 0xFF;

// Takes the body by value and rewrites just the two bounds, so the width and other fields carry
// over to each piece of a split.
std::string Ranged(std::string body, std::uint16_t first, std::uint16_t last) {
  StoreLE<std::uint16_t>(body, 0, first);
  StoreLE<std::uint16_t>(body, 2, last);
  return body;
}

}  // namespace

// On overlapping ranges the first record wins. The 10-byte minimum is what lets Xf and SetXf use
// offset 6 without a check of their own.
std::optional<std::size_t> XlsColumns::Covering(std::uint16_t col) const {
  const auto& records = book_.SheetRecords(sheet_);
  std::optional<std::size_t> found;
  ForEachOwnRecord(records, [&](std::size_t i) {
    const XlsRawRecord& r = records[i];
    if (!found && r.Sid == Sid::ColInfo && r.Body.size() >= 10 && LoadU16(r.Body, 0) <= col &&
        col <= LoadU16(r.Body, 2))
      found = i;
  });
  return found;
}

std::optional<std::uint16_t> XlsColumns::Xf(std::uint16_t col) const {
  auto at = Covering(col);
  if (!at) return std::nullopt;
  const std::uint16_t xf = LoadU16(book_.SheetRecords(sheet_)[*at].Body, 6);
  if (xf == DefaultCellXf) return std::nullopt;
  return xf;
}

std::uint16_t XlsColumns::DefaultWidthChars() const {
  const auto& records = book_.SheetRecords(sheet_);
  std::optional<std::uint16_t> width;
  ForEachOwnRecord(records, [&](std::size_t i) {
    if (!width && records[i].Sid == Sid::DefColWidth && records[i].Body.size() >= 2)
      width = LoadU16(records[i].Body, 0);
  });
  return width.value_or(8);
}

void XlsColumns::SetXf(std::uint16_t col, std::uint16_t xf) {
  if (col > kLastColumn) throw std::out_of_range("col");
  auto& records = book_.SheetRecords(sheet_);
  if (auto at = Covering(col)) {
    // Copied because the outer pieces are built after the record is removed. Setting column 3 of a
    // 2..5 record leaves 2..2, 3..3 and 4..5; setting column 2 leaves just 2..2 and 3..5.
    const std::string body = records[*at].Body;
    const std::uint16_t first = LoadU16(body, 0), last = LoadU16(body, 2);
    std::string own = Ranged(body, col, col);
    StoreLE<std::uint16_t>(own, 6, xf);
    // The covering record gives way to up to three: before, this column, after.
    book_.RemoveSheetRecord(sheet_, *at);
    std::size_t pos = *at;
    if (first < col) book_.InsertSheetRecord(sheet_, pos++, {Sid::ColInfo, Ranged(body, first, col - 1)});
    book_.InsertSheetRecord(sheet_, pos++, {Sid::ColInfo, own});
    if (col < last) book_.InsertSheetRecord(sheet_, pos, {Sid::ColInfo, Ranged(body, col + 1, last)});
    return;
  }
  // A new record, in column order among the others, else after DEFCOLWIDTH, else before DIMENSIONS.
  std::optional<std::size_t> before, afterLast, defColWidth, dimensions;
  std::uint16_t standard = 0;
  ForEachOwnRecord(records, [&](std::size_t i) {
    const XlsRawRecord& r = records[i];
    if (r.Sid == Sid::ColInfo && r.Body.size() >= 10) {
      if (!before && LoadU16(r.Body, 0) > col) before = i;
      afterLast = i + 1;
    }
    if (r.Sid == Sid::DefColWidth && !defColWidth) defColWidth = i + 1;
    if (r.Sid == Sid::StandardWidth && r.Body.size() >= 2) standard = LoadU16(r.Body, 0);
    if (r.Sid == Sid::Dimensions && !dimensions) dimensions = i;
  });
  // Position 1, just past the sheet's first record, is the last resort.
  std::size_t at = before ? *before : afterLast ? *afterLast : defColWidth ? *defColWidth : dimensions.value_or(1);
  std::string body;
  Formats::AppendLE<std::uint16_t>(body, col);
  Formats::AppendLE<std::uint16_t>(body, col);
  // Widths are in 1/256 of a character: the fallback of 8 characters gives 8 * 256 = 2048. A
  // standard width of 0 counts as absent.
  Formats::AppendLE<std::uint16_t>(body, standard ? standard : static_cast<std::uint16_t>(DefaultWidthChars() * 256));
  Formats::AppendLE<std::uint16_t>(body, xf);
  Formats::AppendLE<std::uint16_t>(body, 0);
  Formats::AppendLE<std::uint16_t>(body, 0);
  book_.InsertSheetRecord(sheet_, at, {Sid::ColInfo, std::move(body)});
}

}  // namespace Ruvex::Excel::Xls
