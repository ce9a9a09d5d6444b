/*
 * Clears, counts and assigns the colours of a legacy book, working on its raw records and its
 * palette. ClearOriginalColors has to run before MarkFreeSlots, which scans what still names a
 * palette entry and frees the rest; Index can then place new colours in the freed slots. Colour
 * texts all pass through ParseArgb, whether they end as a palette entry or as a drawing colour.
 */
#include "Ruvex.Excel/Painting/Legacy/XlsBookColors.h"

#include <charconv>
#include <functional>
#include <stdexcept>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Package/NumberFormatColor.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintColors.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"

namespace Ruvex::Excel {

namespace {

using Formats::LoadU16;
using Formats::StoreLE;
using Xls::XlsXf;

// MarkFreeSlots lists the same index by number among the entries it never frees; the two must be
// changed together.
constexpr std::uint8_t kBorderGrey = 23;
constexpr std::uint16_t kAutoFont = 0x7FFF;
constexpr std::uint16_t kCondFmt = 0x01B0, kCf = 0x01B1, kCondFmt12 = 0x0879, kCf12 = 0x087A, kCfEx = 0x087B;

bool IsConditionalFormat(std::uint16_t sid) {
  return sid == kCondFmt || sid == kCf || sid == kCondFmt12 || sid == kCf12 || sid == kCfEx;
}

}  // namespace

std::vector<UnpaintedElement> XlsBookColors::ClearOriginalColors(Xls::XlsBook& book) {
  Xls::XlsStyleTable table(book);
  for (std::size_t k = 0; k < table.XfCount(); ++k) {
    const std::uint16_t format = XlsXf::Format(table.Xf(k));
    // A format without text, or one from which nothing was stripped, keeps its index.
    if (auto text = table.FormatText(format))
      if (auto stripped = NumberFormatColor::Strip(*text)) {
        const std::uint16_t index = table.FormatIndex(*stripped);
        XlsXf::SetFormat(table.Xf(k), index);
      }
    // Fetched again after the number format step, so that it does not depend on FormatIndex
    // leaving the table as it was.
    std::string& xf = table.Xf(k);
    // Pattern 0 is no fill. Indexes 64 and 65 are the system foreground and background, which lie
    // outside the palette, so a cleared format does not hold on to a slot.
    XlsXf::SetFillPattern(xf, 0);
    XlsXf::SetFillFore(xf, 64);
    XlsXf::SetFillBack(xf, 65);
    XlsXf::SetBorderColors(xf, kBorderGrey);
  }
  // Font index 4 does not exist in BIFF, so five records have the indexes 0, 1, 2, 3 and 5. The
  // bound is therefore inclusive and HasFont skips the gap. The colour is at offset 4 of the
  // record.
  for (std::size_t f = 0; f <= table.FontRecordCount(); ++f)
    if (table.HasFont(f)) StoreLE<std::uint16_t>(table.Font(f), 4, kAutoFont);

  std::vector<UnpaintedElement> unpainted;
  for (std::size_t s = 0; s < book.SheetCount(); ++s) {
    // One try for each sheet: a failure lists that sheet and the others are still cleaned. Records
    // removed before the failure stay removed.
    try {
      auto& records = book.SheetRecords(s);
      // Runs from the end, because removing a record shifts those after it. With three records it
      // visits 2, 1 and 0, and with none it does not start.
      for (std::size_t i = records.size(); i-- > 0;)
        if (IsConditionalFormat(records[i].Sid)) book.RemoveSheetRecord(s, i);
    } catch (...) {
      Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.Xls.ClearConditionalFormatting");
      unpainted.push_back({book.SheetName(s), "Log.UnpaintedItem.ConditionalFormats"});
    }
  }
  return unpainted;
}

namespace {

constexpr std::uint16_t kXfExt = 0x087D;
constexpr std::uint16_t kDefaultGridColour = 0x0020;  // WINDOW2: the gridlines take the default colour

// A sheet's own gridline colour (WINDOW2's icvHdr, used when fDefaultHdr is clear).
template <class F>
void NameGridColour(const Xls::XlsRawRecord& r, F name) {
  if (r.Sid == Xls::Sid::Window2 && r.Body.size() >= 8 && !(LoadU16(r.Body, 0) & kDefaultGridColour))
    name(LoadU16(r.Body, 6));
}

// The indexed colours of an XFEXT record: the fill, border, text and
// gradient-stop colours of the extended cell format whose type (xclrType)
// is 1, a palette index.
template <class F>
void NameExtendedFormatColors(const Xls::XlsRawRecord& r, F name) {
  if (r.Sid != kXfExt || r.Body.size() < 20) return;
  constexpr std::uint16_t kIndexed = 1, kGradient = 6;
  const std::string& b = r.Body;
  const std::size_t count = LoadU16(b, 18);
  std::size_t at = 20;
  // Bounded by both the stated count and the body, so a count larger than the data does no harm.
  for (std::size_t k = 0; k < count && at + 4 <= b.size(); ++k) {
    const std::uint16_t type = LoadU16(b, at), size = LoadU16(b, at + 2);
    // The size includes the four header bytes. A smaller value would make size - 4 wrap around,
    // and a larger one than what is left would read past the record. A size of 20 at offset 20
    // leaves 16 data bytes and puts the next property at 40.
    if (size < 4 || size > b.size() - at) return;
    const std::string_view data = std::string_view(b).substr(at + 4, size - 4u);
    // The stops begin at 48, after the 44 bytes and the four-byte count. Each takes 22 bytes (2 +
    // 4 + 8 + 8), with its colour 2 bytes in.
    if (type == kGradient) {
      // The gradient (44 bytes), its stop count, then the stops: colour type, colour, position, tint.
      if (data.size() >= 48)
        for (std::size_t stop = 48, n = Formats::LoadU32(data, 44), i = 0; i < n && stop + 22 <= data.size();
             ++i, stop += 22)
          if (LoadU16(data, stop) == kIndexed) name(Formats::LoadU32(data, stop + 2));
    } else if ((type >= 4 && type <= 11) || type == 13) {
      if (data.size() >= 8 && LoadU16(data, 0) == kIndexed) name(Formats::LoadU32(data, 4));
    }
    at += size;
  }
}

// Chart format records name palette entries: lines, markers, areas, texts and tick labels.
template <class F>
void NameChartColors(const Xls::XlsRawRecord& r, F name) {
  auto at = [&](std::size_t offset) {
    // A record too short to hold the field names nothing.
    if (r.Body.size() >= offset + 2) name(LoadU16(r.Body, offset));
  };
  switch (r.Sid) {
    case 0x1007:  // LINEFORMAT
      at(10);
      break;
    case 0x1009:  // MARKERFORMAT
    case 0x100A:  // AREAFORMAT
      at(12);
      at(14);
      break;
    case 0x101E:  // TICK
    case 0x1025:  // TEXT
      at(26);
      break;
    default:
      break;
  }
}

void NameTableColors(const Xls::Escher::EscherRecord& r, const std::function<void(std::uint32_t)>& name) {
  if (Xls::Escher::EscherPropertyTable::IsPropertyTable(r.Type)) {
    for (const auto& p : Xls::Escher::EscherPropertyTable::Read(r)) {
      // Fill, fill back, line, line back and shadow colours; 0x08000000 marks a palette index.
      const std::uint16_t n = p.Number();
      const bool color = n == 0x0181 || n == 0x0183 || n == 0x01C0 || n == 0x01C3 || n == 0x0201;
      // The low byte is the index: 0x08000017 names entry 23. Values without the flag are not
      // palette indexes and keep no slot.
      if (color && !p.IsComplex() && (p.Value & 0x08000000u)) name(p.Value & 0xFF);
    }
  }
  // Shapes are nested in containers, so the property tables are found at any depth.
  for (const auto& c : r.Children) NameTableColors(c, name);
}

// Drawing colours kept as palette indexes; a drawing that cannot be read names none.
template <class F>
void NameDrawingColors(const std::vector<Xls::XlsRawRecord>& records, F name) {
  try {
    auto drawing = Xls::XlsDrawingRecords::Load(records);
    if (!drawing) return;
    for (const auto& r : drawing->Stream().Records) NameTableColors(r, name);
  } catch (const Xls::Escher::EscherFormatException&) {
  }
}

}  // namespace

void XlsBookColors::MarkFreeSlots(Xls::XlsBook& book, Xls::XlsPalette& palette) {
  // Indexed by the palette index itself. The places below First can be marked too, but the last
  // loop starts at First and does not free them.
  std::vector<bool> named(Xls::XlsPalette::First + Xls::XlsPalette::Count, false);
  auto name = [&](std::uint32_t icv) {
    // Values beyond the palette, such as 64, 65 or the automatic font colour 0x7FFF, are dropped
    // here, so the scans can pass on whatever a record holds.
    if (icv < named.size()) named[icv] = true;
  };
  // Kept even when no record names them, because the painter itself uses these entries.
  for (std::uint32_t own : {8u, 9u, 10u, 23u}) name(own);
  Xls::XlsStyleTable table(book);
  for (std::size_t k = 0; k < table.XfCount(); ++k)
    for (std::uint8_t icv : XlsXf::Colors(table.Xf(k))) name(icv);
  for (std::size_t f = 0; f <= table.FontRecordCount(); ++f)
    if (table.HasFont(f)) name(LoadU16(table.Font(f), 4));
  for (const Xls::XlsRawRecord& r : book.Globals()) NameExtendedFormatColors(r, name);
  for (std::size_t s = 0; s < book.SheetCount(); ++s) {
    for (const Xls::XlsRawRecord& r : book.SheetRecords(s)) {
      // The tab colour sits in the low seven bits; the mask removes the rest before the range
      // test.
      if (r.Sid == Xls::Sid::SheetExt && r.Body.size() >= 20) name(Formats::LoadU32(r.Body, 16) & 0x7F);
      NameGridColour(r, name);
      NameChartColors(r, name);
    }
    NameDrawingColors(book.SheetRecords(s), name);
  }
  for (std::uint16_t i = Xls::XlsPalette::First; i < Xls::XlsPalette::First + Xls::XlsPalette::Count; ++i)
    if (!named[i]) palette.MarkFree(i);
}

Xls::XlsPalette::Rgb XlsBookColors::ParseArgb(std::string_view argb) {
  if (argb.size() != 8) throw std::invalid_argument("argb");
  Xls::XlsPalette::Rgb rgb = 0;
  // The first two digits, the alpha, are skipped and not checked. from_chars stops at the first
  // character that is not a hex digit, so the test of `end` is what rejects a text such as
  // FFFF00G0.
  auto [end, ec] = std::from_chars(argb.data() + 2, argb.data() + 8, rgb, 16);
  if (ec != std::errc() || end != argb.data() + 8) throw std::invalid_argument("argb");
  return rgb;
}

std::uint32_t XlsBookColors::DrawingColor(std::string_view argb) {
  const std::uint32_t rgb = ParseArgb(argb);
  // Swaps red and blue: FFFF8000 parses to 0xFF8000 and becomes 0x0080FF.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

void XlsBookColors::ReserveThreeWayColors(Xls::XlsPalette& palette) {
  // One slot for each tone, used from the left. The list must not be shorter than AllTones, since
  // `next` is not checked against its length.
  static constexpr std::uint16_t slots[] = {56, 57, 58, 59, 60, 61, 62, 63, 52, 53, 54, 55};
  std::size_t next = 0;
  for (const std::string& tone : ThreeWayPaintColors::AllTones()) {
    const auto rgb = ParseArgb(tone);
    // A tone already present uses no slot, so the next missing one takes the slot it would have
    // had.
    if (palette.Find(rgb)) continue;
    palette.Set(slots[next++], rgb);
  }
}

std::uint16_t XlsBookColors::Index(Xls::XlsPalette& palette, std::string_view argb) {
  const auto rgb = ParseArgb(argb);
  if (auto exact = palette.Find(rgb)) return *exact;
  // Once no slot can be added the result is an approximation, so the entry returned need not hold
  // the colour asked for.
  if (auto added = palette.Add(rgb)) return *added;
  return palette.Nearest(rgb);
}

}  // namespace Ruvex::Excel
