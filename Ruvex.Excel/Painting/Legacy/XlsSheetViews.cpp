/*
 * Edits the raw record bodies of a legacy workbook in place, through two entry points.
 * RevealHidden clears the hidden bits of window, sheets, rows and columns, replaces number formats
 * that hide values and raises small sizes to a minimum. ApplyViews then picks an active sheet and
 * moves scroll positions and selections back to the start. It skips sheets whose hidden bits are
 * still set, so a formerly hidden sheet can become active only if RevealHidden ran first.
 */
#include "Ruvex.Excel/Painting/Legacy/XlsSheetViews.h"

#include <cmath>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsStyles.h"
#include "Ruvex.Excel/Painting/Package/HiddenNumberFormat.h"
#include "Ruvex.Excel/Xls/Writing/XlsColumns.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"

namespace Ruvex::Excel {

namespace {

using Formats::LoadU16;
using Formats::StoreLE;

constexpr std::uint16_t kWindowHidden = 0x0001;
constexpr std::uint8_t kSheetHidden = 0x01, kSheetVeryHidden = 0x02;
constexpr std::uint16_t kRowZeroHeight = 0x0020, kRowCustomHeight = 0x0040;
constexpr std::uint16_t kColumnHidden = 0x0001, kColumnCollapsed = 0x1000;
constexpr std::uint16_t kFrozen = 0x0008, kSelected = 0x0200, kShown = 0x0400;

// Rounds half to even, as the format's twips and 1/256 characters are meant.
long RoundEven(double v) { return std::lrint(v); }

void ClearU16(std::string& body, std::size_t at, std::uint16_t bits) {
  StoreLE<std::uint16_t>(body, at, static_cast<std::uint16_t>(LoadU16(body, at) & ~bits));
}

// Either of the two low bits of byte 4, after the four-byte stream position, hides a sheet; a
// shorter body counts as visible.
bool Hidden(Xls::XlsBook& book, std::size_t sheet) {
  const std::string& b = book.BoundSheet(sheet);
  return b.size() > 4 && (static_cast<unsigned char>(b[4]) & (kSheetHidden | kSheetVeryHidden)) != 0;
}

// Index of the sheet's own records of one id.
std::vector<std::size_t> Own(const std::vector<Xls::XlsRawRecord>& records, std::uint16_t sid) {
  std::vector<std::size_t> out;
  Xls::ForEachOwnRecord(records, [&](std::size_t i) {
    if (records[i].Sid == sid) out.push_back(i);
  });
  return out;
}

// Records under 18 bytes are passed over, so callers may use the fields up to offset 17 without a
// size check.
std::string& Window1(Xls::XlsBook& book) {
  const auto& globals = book.Globals();
  for (std::size_t i = 0; i < globals.size(); ++i)
    if (globals[i].Sid == Xls::Sid::Window1 && globals[i].Body.size() >= 18) return book.Global(i).Body;
  throw Xls::XlsRecordException("the workbook has no WINDOW1 record");
}

void ResetSheetView(Xls::XlsBook& book, std::size_t sheet) {
  auto& records = book.SheetRecords(sheet);
  const auto windows = Own(records, Xls::Sid::Window2);
  if (windows.empty() || records[windows[0]].Body.size() < 6) return;
  std::string& window = records[windows[0]].Body;
  std::uint16_t x = 0, y = 0;
  const auto panes = Own(records, Xls::Sid::Pane);
  // Only in a frozen pane are x and y counts of columns and rows; an ordinary split measures them
  // in twips, which cannot serve as cell positions. With one row and two columns frozen, y = 1 and
  // x = 2, so the scrolled area and the selection both start at C2.
  if ((LoadU16(window, 0) & kFrozen) && !panes.empty() && records[panes[0]].Body.size() >= 8) {
    std::string& pane = records[panes[0]].Body;
    x = LoadU16(pane, 0), y = LoadU16(pane, 2);
    StoreLE<std::uint16_t>(pane, 4, y);  // the scrolled area starts at the split
    StoreLE<std::uint16_t>(pane, 6, x);
  }
  StoreLE<std::uint16_t>(window, 2, 0);
  StoreLE<std::uint16_t>(window, 4, 0);
  for (std::size_t i : Own(records, Xls::Sid::Selection)) {
    std::string& s = records[i].Body;
    // Nine bytes of header and one six-byte range make 15.
    if (s.size() < 15) continue;
    // One cell: the active cell and a single range of one cell.
    s.resize(15);
    StoreLE<std::uint16_t>(s, 1, y);
    StoreLE<std::uint16_t>(s, 3, x);
    StoreLE<std::uint16_t>(s, 5, 0);
    StoreLE<std::uint16_t>(s, 7, 1);
    StoreLE<std::uint16_t>(s, 9, y);
    StoreLE<std::uint16_t>(s, 11, y);
    // The range holds its columns in one byte each, unlike the two-byte column of the active cell
    // above.
    s[13] = static_cast<char>(x & 0xFF);
    s[14] = static_cast<char>(x & 0xFF);
  }
}

}  // namespace

void XlsSheetViews::RevealHidden(Xls::XlsBook& book, const PaintRevealSpec& reveal) {
  ClearU16(Window1(book), 8, kWindowHidden);
  Xls::XlsStyleTable table(book);
  for (std::size_t k = 0; k < table.XfCount(); ++k)
    if (auto text = table.FormatText(Xls::XlsXf::Format(table.Xf(k))))
      if (auto shown = HiddenNumberFormat::Reveal(*text)) {
        // Looked up first, so that no XF reference is held across another call on the table.
        const std::uint16_t format = table.FormatIndex(*shown);
        Xls::XlsXf::SetFormat(table.Xf(k), format);
      }
  // Heights are stored in twentieths of a point and widths in 1/256 of a character: 12.75 points
  // become 255.
  const long minHeight = RoundEven(reveal.MinRowHeightPoints * 20);
  const long minWidth = RoundEven(reveal.MinColumnWidthChars * 256);
  for (std::size_t s = 0; s < book.SheetCount(); ++s) {
    std::string& boundSheet = book.BoundSheet(s);
    // Comes before the chart test, so chart sheets are shown too.
    boundSheet[4] = static_cast<char>(static_cast<unsigned char>(boundSheet[4]) & ~(kSheetHidden | kSheetVeryHidden));
    if (book.IsChartSheet(s)) continue;
    for (std::string* row : book.Cells(s).RowBodies()) {
      ClearU16(*row, 12, kRowZeroHeight);
      // The top bit of the height word is a flag, not part of the height. A stored 0x80F0 reads as
      // 240, and with a minimum of 255 it is replaced; the custom-height bit then marks the new
      // value as set by hand.
      if ((LoadU16(*row, 6) & 0x7FFF) < minHeight) {
        StoreLE<std::uint16_t>(*row, 6, static_cast<std::uint16_t>(std::min(minHeight, 0x7FFFL)));
        StoreLE<std::uint16_t>(*row, 12, static_cast<std::uint16_t>(LoadU16(*row, 12) | kRowCustomHeight));
      }
    }
    const std::uint16_t defaultWidth = Xls::XlsColumns(book, s).DefaultWidthChars();
    for (std::string* col : XlsStyles::ColumnInfos(book.SheetRecords(s))) {
      // Must be read before the next line clears the bit.
      const bool wasHidden = LoadU16(*col, 8) & kColumnHidden;
      ClearU16(*col, 8, kColumnHidden | kColumnCollapsed);
      const std::uint16_t width = LoadU16(*col, 4);
      // A hidden column of width 0 has no width of its own to return to, so it takes the sheet's
      // default: 8 characters give 2048.
      if (wasHidden && width == 0)
        StoreLE<std::uint16_t>(*col, 4, static_cast<std::uint16_t>(std::min(defaultWidth * 256, 0xFFFF)));
      else if (width < minWidth)
        StoreLE<std::uint16_t>(*col, 4, static_cast<std::uint16_t>(std::min(minWidth, 0xFFFFL)));
    }
  }
}

std::optional<std::string> XlsSheetViews::ApplyViews(Xls::XlsBook& book, const PaintViewSpec& view) {
  std::optional<std::size_t> active;
  // The first preferred name that exists and is visible wins; failing that, the first visible
  // sheet in book order.
  for (const std::string& name : view.PreferredActiveSheets) {
    auto index = book.SheetIndex(name);
    if (index && !Hidden(book, *index)) {
      active = index;
      break;
    }
  }
  for (std::size_t s = 0; !active && s < book.SheetCount(); ++s)
    if (!Hidden(book, s)) active = s;

  if (active) {
    std::string& window1 = Window1(book);
    StoreLE<std::uint16_t>(window1, 10, static_cast<std::uint16_t>(*active));
    StoreLE<std::uint16_t>(window1, 14, 1);
    // If the first tab shown lies to the right of the active one, the tab bar goes back to the
    // start.
    if (*active < LoadU16(window1, 12)) StoreLE<std::uint16_t>(window1, 12, 0);
    for (std::size_t s = 0; s < book.SheetCount(); ++s) {
      auto& records = book.SheetRecords(s);
      for (std::size_t i : Own(records, Xls::Sid::Window2)) {
        std::string& w = records[i].Body;
        if (w.size() < 2) continue;
        // Selected sheets form a group that is edited together, so the bit is cleared on the
        // others and left on the active sheet alone.
        const std::uint16_t flags = LoadU16(w, 0) & ~(kSelected | kShown);
        StoreLE<std::uint16_t>(w, 0, static_cast<std::uint16_t>(s == *active ? flags | kSelected | kShown : flags));
        break;
      }
    }
  }
  for (std::size_t s = 0; s < book.SheetCount(); ++s) {
    if (book.IsChartSheet(s)) continue;
    // A failure is reported and costs only this sheet's reset; the remaining sheets still get
    // theirs.
    try {
      ResetSheetView(book, s);
    } catch (...) {
      Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.ApplyView");
    }
  }
  if (!active) return std::nullopt;
  return book.SheetName(*active);
}

}  // namespace Ruvex::Excel
