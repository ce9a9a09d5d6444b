/*
 * Makes marking styles by copying a cell's XF record, changing its fill and perhaps its font, and
 * appending it to the style table. The new index is cached by colour and source style, so a
 * repeated request adds no record. Once the table is crowded, uncached requests fall back to plain
 * styles that drop the cell's own format. MergeDuplicates renumbers the XFs of a whole book, so
 * indexes cached by an XlsStyles object before that call no longer fit afterwards.
 */
#include "Ruvex.Excel/Painting/Legacy/XlsStyles.h"

#include <set>

#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel {

namespace {

using Formats::LoadU16;
using Formats::StoreLE;
using Xls::XlsXf;

constexpr std::uint8_t kSolid = 1, kSparseDots = 0x11;
constexpr std::uint8_t kAtrFont = 0x08, kAtrPattern = 0x40;
constexpr std::size_t kFixedXfs = 21;  // the built-in style and default cell XFs, never merged away
constexpr std::uint16_t kRed = 10, kBlack = 8;

// Byte 9 tells which attribute groups a cell XF sets itself instead of following its parent style,
// so a changed font or pattern needs its bit here.
void MarkUses(std::string& xf, std::uint8_t bits) {
  xf[9] = static_cast<char>(static_cast<unsigned char>(xf[9]) | bits);
}

void Fill(std::string& xf, std::uint16_t colour) {
  XlsXf::SetFillFore(xf, static_cast<std::uint8_t>(colour));
  XlsXf::SetFillPattern(xf, kSolid);
  // A solid fill over the system background is drawn on the default foreground instead.
  if (XlsXf::FillBack(xf) == 65) XlsXf::SetFillBack(xf, 64);
  MarkUses(xf, kAtrPattern);
}

}  // namespace

XlsStyles::XlsStyles(Xls::XlsStyleTable& table, std::string sourcePath)
    : table_(table), sourcePath_(std::move(sourcePath)) {}

std::string XlsStyles::CopyOf(std::optional<std::uint16_t> style) {
  // No style and an index beyond the table are treated alike: both start from the default XF.
  if (!style || *style >= table_.XfCount()) {
    std::string xf = XlsXf::Default();
    xf[4] = '\x01';  // locked, as new cells are
    return xf;
  }
  std::string xf = table_.Xf(*style);
  // For style XF 5 with 0xFFF5 at offset 4, the word becomes 0x0051: the low protection bits stay,
  // the style mark 0x0004 goes, and the upper twelve bits name 5 as parent.
  if (XlsXf::IsStyleXf(xf)) {
    // A cell refers to cell XFs only: a style XF's copy becomes a cell XF under it, using all its attributes.
    StoreLE<std::uint16_t>(xf, 4, static_cast<std::uint16_t>((LoadU16(xf, 4) & 0x0003) | ((*style & 0x0FFF) << 4)));
    xf[9] = static_cast<char>((static_cast<unsigned char>(xf[9]) & 0x03) | 0xFC);
  }
  return xf;
}

std::uint16_t XlsStyles::Filled(std::optional<std::uint16_t> style, std::uint16_t colour, bool redFont) {
  const auto key = std::tuple{colour, redFont, style.value_or(NoStyle)};
  // Asked before the crowding test, so a variant made earlier keeps the cell's full format even
  // when the table has since filled up.
  if (auto it = filled_.find(key); it != filled_.end()) return it->second;
  if (Crowded()) return PlainFilled(colour, redFont);
  // A copy by value, so adding a font below cannot move it.
  std::string xf = CopyOf(style);
  Fill(xf, colour);
  if (redFont) {
    XlsXf::SetFont(xf, RedFontFrom(table_, style));
    MarkUses(xf, kAtrFont);
  }
  const std::uint16_t made = table_.AddXf(std::move(xf));
  filled_.emplace(key, made);
  return made;
}

std::uint16_t XlsStyles::Dotted(std::optional<std::uint16_t> style, std::uint16_t colour) {
  const auto key = std::pair{colour, style.value_or(NoStyle)};
  if (auto it = dotted_.find(key); it != dotted_.end()) return it->second;
  if (Crowded()) return PlainDotted(colour);
  std::string xf = CopyOf(style);
  Dot(xf, colour);
  const std::uint16_t made = table_.AddXf(std::move(xf));
  dotted_.emplace(key, made);
  return made;
}

std::uint16_t XlsStyles::PlainFilled(std::uint16_t colour, bool redFont) {
  // Set for a cached style as well, since the cell loses its own format either way.
  reduced_ = true;
  const auto key = std::pair{redFont, colour};
  if (auto it = plainFilled_.find(key); it != plainFilled_.end()) return it->second;
  const std::uint16_t made = NewPlain();
  std::string& xf = table_.Xf(made);
  Fill(xf, colour);
  if (redFont) {
    const std::uint16_t font = RedFontFrom(table_, std::nullopt);
    std::string& again = table_.Xf(made);  // adding the font moved the records
    XlsXf::SetFont(again, font);
    MarkUses(again, kAtrFont);
  }
  plainFilled_.emplace(key, made);
  return made;
}

std::uint16_t XlsStyles::PlainDotted(std::uint16_t colour) {
  reduced_ = true;
  if (auto it = plainDotted_.find(colour); it != plainDotted_.end()) return it->second;
  const std::uint16_t made = NewPlain();
  Dot(table_.Xf(made), colour);
  plainDotted_.emplace(colour, made);
  return made;
}

std::uint16_t XlsStyles::NewPlain() {
  // Filled and Dotted stop adding full variants at 3,936, which leaves 64 records for plain ones
  // before this limit. The throw comes before anything is added or cached.
  if (table_.XfCount() >= FullXfCount) throw WorkbookNotPaintedException(sourcePath_, NotPaintedReason::TooManyStyles);
  return table_.AddXf(CopyOf(std::nullopt));
}

// The foreground colours the dots and the background the area between them, the reverse of a solid
// fill, where the foreground is what shows.
void XlsStyles::Dot(std::string& xf, std::uint16_t colour) {
  XlsXf::SetFillPattern(xf, kSparseDots);
  XlsXf::SetFillFore(xf, static_cast<std::uint8_t>(kBlack));
  XlsXf::SetFillBack(xf, static_cast<std::uint8_t>(colour));
  MarkUses(xf, kAtrPattern);
}

std::uint16_t XlsStyles::RedFontFrom(Xls::XlsStyleTable& table, std::optional<std::uint16_t> style) {
  std::uint16_t source = 0;
  if (style && *style < table.XfCount()) source = XlsXf::Font(table.Xf(*style));
  // An XF may name a font the table does not have; font 0 stands in for it.
  if (!table.HasFont(source)) source = 0;
  return table.AddFont(FontLike(table.Font(source), kRed));
}

std::string XlsStyles::FontLike(std::string font, std::uint16_t colour) {
  const std::uint16_t grbit = LoadU16(font, 2);
  // Only italic and strikeout survive: 0x1A, which also has the outline bit, becomes 0x0A.
  StoreLE<std::uint16_t>(font, 2, static_cast<std::uint16_t>(grbit & (0x02 | 0x08)));
  StoreLE<std::uint16_t>(font, 4, colour);
  StoreLE<std::uint16_t>(font, 6, static_cast<std::uint16_t>(LoadU16(font, 6) == 700 ? 700 : 400));
  font[11] = '\0';  // family not copied
  return font;
}

std::vector<std::string*> XlsStyles::ColumnInfos(std::vector<Xls::XlsRawRecord>& sheetRecords) {
  std::vector<std::string*> out;
  Xls::ForEachOwnRecord(sheetRecords, [&](std::size_t i) {
    // Ten bytes cover the fields up to the flags at offset 8, so callers need no size check. The
    // pointers hold only while the record list is not changed.
    if (sheetRecords[i].Sid == Xls::Sid::ColInfo && sheetRecords[i].Body.size() >= 10)
      out.push_back(&sheetRecords[i].Body);
  });
  return out;
}

// References are collected first, then duplicates are mapped and new numbers given, and only then
// are references rewritten and records removed. An early return therefore leaves the book's
// numbering as it was.
void XlsStyles::MergeDuplicates(Xls::XlsBook& book) {
  Xls::XlsStyleTable table(book);
  const std::size_t n = table.XfCount();
  if (n <= kFixedXfs) return;

  // 1-2. Used XFs: cells, rows, columns; style XFs count as used.
  std::vector<bool> used(n, false), style(n, false);
  auto use = [&](std::size_t xf) {
    if (xf < n) used[xf] = true;
  };
  std::vector<std::size_t> worksheets;
  for (std::size_t s = 0; s < book.SheetCount(); ++s) {
    if (book.IsChartSheet(s)) continue;
    worksheets.push_back(s);
    Xls::XlsCellTable& cells = book.Cells(s);
    // Returns each index unchanged; the remap serves here only to visit the cells.
    cells.RemapCellXfs([&](std::uint16_t xf) { return use(xf), xf; });
    for (std::string* row : cells.RowBodies()) use(LoadU16(*row, 14) & 0x0FFF);
    for (std::string* col : ColumnInfos(book.SheetRecords(s))) use(LoadU16(*col, 6));
  }
  for (std::size_t k = 0; k < n; ++k)
    if (XlsXf::IsStyleXf(table.Xf(k))) style[k] = used[k] = true;
  for (std::string* record : table.StyleRecords()) {
    const std::size_t k = LoadU16(*record, 0) & 0x1FFF;
    if (k < n) style[k] = used[k] = true;
  }

  // 3. Duplicates map to the first XF with the same bytes.
  std::vector<std::size_t> to(n);
  std::map<std::string, std::size_t> first;
  for (std::size_t k = 0; k < n; ++k) {
    to[k] = k;
    if (style[k] || (k >= kFixedXfs && !used[k])) continue;
    auto [it, added] = first.emplace(table.Xf(k), k);
    // The first 21 keep their places but can be the target of later ones: if 15, 30 and 40 have
    // the same bytes, 30 and 40 both map to 15.
    if (!added && k >= kFixedXfs) to[k] = it->second;
  }
  // 4. Kept XFs and their new indexes.
  std::vector<long> renumbered(n, -1);
  long next = 0;
  // With 25 XFs, 22 unused and 24 equal to 21, the kept 21 and 23 become 21 and 22; 22 and 24 stay
  // at -1, and 24 is reached through 21.
  for (std::size_t k = 0; k < n; ++k)
    if (k < kFixedXfs || (used[k] && to[k] == k)) renumbered[k] = next++;
  if (static_cast<std::size_t>(next) == n) return;
  // Valid only for a k that is fixed or marked used; otherwise -1 would be cast to an index. Step
  // 1 reads the same places that are rewritten below, which ensures this.
  auto target = [&](std::size_t k) { return static_cast<std::uint16_t>(renumbered[to[k]]); };

  // 5. Parents of kept cell XFs.
  for (std::size_t k = kFixedXfs; k < n; ++k) {
    // The parent field of a style XF is not a reference, so it stays. For a cell XF it still holds
    // an old number here; a parent out of range or dropped becomes 0.
    if (renumbered[k] < 0 || style[k]) continue;
    std::string& xf = table.Xf(k);
    const std::size_t parent = XlsXf::Parent(xf);
    XlsXf::SetParent(xf, parent < n && renumbered[to[parent]] >= 0 ? target(parent) : 0);
  }
  // 6. STYLE records.
  for (std::string* record : table.StyleRecords()) {
    const std::uint16_t v = LoadU16(*record, 0);
    const std::size_t k = v & 0x1FFF;
    if (k < n) StoreLE<std::uint16_t>(*record, 0, static_cast<std::uint16_t>((v & 0xE000) | target(k)));
  }
  // 7. Cells, rows and columns.
  auto remap = [&](std::uint16_t xf) { return xf < n ? target(xf) : xf; };
  for (std::size_t s : worksheets) {
    Xls::XlsCellTable& cells = book.Cells(s);
    cells.RemapCellXfs(remap);
    for (std::string* row : cells.RowBodies()) {
      const std::uint16_t v = LoadU16(*row, 14);
      // The top four bits are row flags that share the word with the index.
      if ((v & 0x0FFF) < n)
        StoreLE<std::uint16_t>(*row, 14, static_cast<std::uint16_t>((v & 0xF000) | (remap(v & 0x0FFF) & 0x0FFF)));
    }
    for (std::string* col : ColumnInfos(book.SheetRecords(s))) StoreLE<std::uint16_t>(*col, 6, remap(LoadU16(*col, 6)));
  }
  // 8. Drop the rest, last first.
  for (std::size_t k = n; k-- > kFixedXfs;)
    if (renumbered[k] < 0) table.RemoveXf(k);
}

}  // namespace Ruvex::Excel
