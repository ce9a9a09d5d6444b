/*
 * Draws a legend as one group of shapes on a sheet of a BIFF8 workbook, writing the Escher and
 * BIFF records byte by byte. Add works on copies of the book's drawing group and of the sheet's
 * records: it claims shape ids, turns points into cell anchors, builds one shape per legend box
 * and writes both parts back at the end. Fonts go into the book earlier, while the boxes are
 * built, so positions in the globals found before that may have moved. The caller's BookState
 * carries the font indexes and the picture index from one sheet to the next, so both are added
 * once per book.
 */
#include "Ruvex.Excel/Painting/Legacy/XlsLegendPainter.h"

#include <algorithm>
#include <cmath>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Fonts/DigitWidth.h"
#include "Ruvex.Excel/Formats/Base64.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsBookColors.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"
#include "Ruvex.Excel/Xls/Writing/XlsCellTable.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {

namespace {

using Formats::AppendLE;
using Formats::LoadU16;
using Formats::LoadU32;
using Localization::Loc;
using Xls::XlsRawRecord;
using Xls::Escher::EscherRecord;
namespace RecordType = Xls::Escher::RecordType;

constexpr std::uint16_t kMsoDrawingGroup = 0x00EB, kCountry = 0x008C, kColInfo = 0x007D, kStandardWidth = 0x0099;
constexpr std::uint16_t kDgg = 0xF006, kBStore = 0xF001, kBse = 0xF007, kBlipPng = 0xF01E;
constexpr std::uint16_t kPngBlipType = 6;
// An 8 x 8 two-bit palette PNG: black, with four white pixels in a staggered
// grid, palette entry 2 transparent. Laid over a box's colour it makes the
// dotted fill of cells of unknown value.
constexpr std::string_view kDotPattern =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAIAgMAAAC5YVYYAAAADFBMVEX///8AAAAAAAAAAAD4jAJNAAAAA3RSTlP//"
    "wDXyg1BAAAAE0lEQVR42mMQDWUI"
    "BSJREInEBgAyWARR5ZQIgQAAAABJRU5ErkJggg==";
// Must stay exactly 16 bytes long: it fills the fixed-size picture identifier in both the picture
// itself and its store entry, and the offsets after it depend on that length.
constexpr std::string_view kDotPatternUid = "Ruvex dot 8x8 v1";
constexpr std::uint32_t kClusterSize = 1024;
constexpr int kLastColumn = 255, kLastRow = 65535;

long Round(double v) { return static_cast<long>(std::nearbyint(v)); }  // ties to even

// Packs the version into the low four bits of the options and the instance into the twelve above:
// version 2 with instance 6 gives 0x0062. The stated length is taken from the data as passed, so
// code that changes Data later must set it again or call FixLengths.
EscherRecord Atom(std::uint16_t type, std::uint16_t version, std::uint16_t instance, std::string data) {
  EscherRecord r;
  r.Options = static_cast<std::uint16_t>(version | (instance << 4));
  r.Type = type;
  r.Data = std::move(data);
  r.StatedLength = static_cast<std::uint32_t>(r.Data.size());
  return r;
}

// A container is marked by version 0xF, and its length is worked out from its children, which must
// therefore be complete when they are passed in.
EscherRecord Box(std::uint16_t type, std::vector<EscherRecord> children) {
  EscherRecord r;
  r.Options = 0x000F;
  r.Type = type;
  r.Children = std::move(children);
  r.FixLengths();
  return r;
}

std::string Int32s(std::initializer_list<std::int32_t> values) {
  std::string out;
  for (std::int32_t v : values) AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(v));
  return out;
}

// A property table: simple properties in number order, then the complex data.
EscherRecord Properties(std::map<std::uint16_t, std::uint32_t> simple, const std::string& name = {}) {
  EscherRecord table = Atom(RecordType::Fopt, 3, 0, "");
  for (const auto& [number, value] : simple) Xls::Escher::EscherPropertyTable::SetSimple(table, number, value);
  // A complex property has a fixed six-byte entry that holds only the byte length of its data, and
  // the data follows the whole table. The length counts the closing zero: a three-letter name
  // takes 4 x 2 = 8 bytes.
  if (!name.empty()) {
    std::string wz;
    for (char16_t c : Core::Text::ToUtf16(name)) AppendLE<std::uint16_t>(wz, c);
    AppendLE<std::uint16_t>(wz, 0);
    std::string entry;
    AppendLE<std::uint16_t>(entry, 0x8000 | Xls::Escher::PropertyId::ShapeName);
    AppendLE<std::uint32_t>(entry, static_cast<std::uint32_t>(wz.size()));
    const std::size_t count = table.Instance();
    // The entry goes behind the simple ones, six bytes each, and ahead of all complex data. The
    // number of entries is kept in the instance, so it has to grow with the insertion or a reader
    // would take the new entry for data.
    table.Data.insert(count * 6, entry);
    table.Data += wz;
    table.Options = static_cast<std::uint16_t>(3 | ((count + 1) << 4));
  }
  table.StatedLength = static_cast<std::uint32_t>(table.Data.size());
  return table;
}

// The OBJ of a shape: common object data (type, id, printable, automatic fill and line) and its end.
XlsRawRecord Obj(std::uint16_t type, std::uint16_t id) {
  std::string body;
  AppendLE<std::uint16_t>(body, 0x0015);
  // The sub-record's length, 18 bytes: type, id and flags of two bytes each and the twelve zero
  // bytes below. It must change with them.
  AppendLE<std::uint16_t>(body, 0x0012);
  AppendLE<std::uint16_t>(body, type);
  AppendLE<std::uint16_t>(body, id);
  AppendLE<std::uint16_t>(body, 0x6010);  // not locked, so that the legend can be moved on a protected sheet
  body.append(12, '\0');
  if (type == 0) {  // a group's reserved sub-record
    AppendLE<std::uint16_t>(body, 0x0006);
    AppendLE<std::uint16_t>(body, 2);
    AppendLE<std::uint16_t>(body, 0);
  }
  // Four zero bytes form the empty sub-record that ends the OBJ.
  body.append(4, '\0');
  return {Xls::Sid::Obj, std::move(body)};
}

// A text box needs three records in this order: the TXO with alignment and lengths, a CONTINUE
// with the characters and a CONTINUE with the formatting runs. The TXO states the number of UTF-16
// units and the size of the runs, so both must agree with what the CONTINUE records hold.
std::vector<XlsRawRecord> TextRecords(const std::string& text, bool center, std::uint16_t font) {
  const std::u16string chars = Core::Text::ToUtf16(text);
  std::string txo;
  const std::uint16_t horizontal = center ? 2 : 1, vertical = 2;
  // The horizontal alignment starts at bit 1 and the vertical one at bit 4: centred text gives 4 |
  // 32 = 0x24, left-aligned text 2 | 32 = 0x22.
  AppendLE<std::uint16_t>(txo, static_cast<std::uint16_t>((horizontal << 1) | (vertical << 4)));
  AppendLE<std::uint16_t>(txo, 0);
  txo.append(6, '\0');
  AppendLE<std::uint16_t>(txo, static_cast<std::uint16_t>(chars.size()));
  // Two runs of eight bytes: the first sets the font from character 0, the second stands at the
  // end of the text and closes the list.
  AppendLE<std::uint16_t>(txo, 16);
  txo.append(4, '\0');
  // The leading 1 says that the characters are stored as 16-bit units.
  std::string characters(1, '\x01');
  for (char16_t c : chars) AppendLE<std::uint16_t>(characters, c);
  std::string runs;
  AppendLE<std::uint16_t>(runs, 0);
  AppendLE<std::uint16_t>(runs, font);
  runs.append(4, '\0');
  AppendLE<std::uint16_t>(runs, static_cast<std::uint16_t>(chars.size()));
  AppendLE<std::uint16_t>(runs, 0);
  runs.append(4, '\0');
  return {{Xls::Sid::Txo, std::move(txo)}, {Xls::Sid::Continue, std::move(characters)}, {Xls::Sid::Continue, runs}};
}

// Returns the index of a font record with the box's size, weight and colour, adding it to the book
// only when the state has none yet. Boxes that agree in all four parts of the key share one
// record, on later sheets too. Adding a font inserts a record into the globals and so may move the
// records behind it.
std::uint16_t FontOf(Xls::XlsBook& book, const LegendBox& box, const XlsLegendPainter::ColorIndex& colorIndex,
                     XlsLegendPainter::BookState& state) {
  const LegendFont face = PaintLegend::FontFor(Loc::Language());
  // Font heights are stored in twentieths of a point: 9 points become 180.
  const int twips = static_cast<int>(Round(box.FontPt * 20));
  const std::uint16_t icv = colorIndex("FF" + box.TextColor);
  const auto key = std::make_tuple(face.Name, twips, box.Bold, icv);
  if (auto found = state.Fonts.find(key); found != state.Fonts.end()) return found->second;
  std::string body;
  AppendLE<std::uint16_t>(body, static_cast<std::uint16_t>(twips));
  AppendLE<std::uint16_t>(body, 0);
  AppendLE<std::uint16_t>(body, icv);
  AppendLE<std::uint16_t>(body, box.Bold ? 700 : 400);
  AppendLE<std::uint16_t>(body, 0);
  body += '\0';                             // no underline
  body += '\0';                             // family
  body += static_cast<char>(face.Charset);  // character set
  body += '\0';
  const std::u16string name = Core::Text::ToUtf16(face.Name);
  body += static_cast<char>(name.size());
  body += '\x01';
  for (char16_t c : name) AppendLE<std::uint16_t>(body, c);
  Xls::XlsStyleTable table(book);
  const std::uint16_t index = table.AddFont(std::move(body));
  state.Fonts[key] = index;
  return index;
}

// Own-level records of a sheet: the first of `sids`, or the sheet's EOF.
std::size_t FirstOf(const std::vector<XlsRawRecord>& records, std::initializer_list<std::uint16_t> sids) {
  std::optional<std::size_t> at;
  Xls::ForEachOwnRecord(records, [&](std::size_t i) {
    if (!at && std::find(sids.begin(), sids.end(), records[i].Sid) != sids.end()) at = i;
  });
  // Without a match the last record's index is returned, which is the EOF of a complete sheet, so
  // an insertion there still lands inside the sheet.
  return at.value_or(records.empty() ? 0 : records.size() - 1);
}

// The drawing group: the joined data of the MSODRAWINGGROUP and its CONTINUE records.
struct DrawingGroup {
  // The group's records in the globals are those from First up to but not including End.
  std::size_t First = 0, End = 0;
  Xls::Escher::EscherStream Stream;
  EscherRecord* Dgg = nullptr;
};

// Returns nothing when the book has no drawing group. A group that is present but does not
// serialise to the very same bytes raises an exception, because writing it back would alter
// drawings that have nothing to do with the legend.
std::optional<DrawingGroup> ReadDrawingGroup(const Xls::XlsBook& book) {
  const auto& globals = book.Globals();
  for (std::size_t i = 0; i < globals.size(); ++i) {
    if (globals[i].Sid != kMsoDrawingGroup) continue;
    DrawingGroup g;
    g.First = i;
    std::string data = globals[i].Body;
    std::size_t j = i + 1;
    // A long group may go on in CONTINUE records or in further MSODRAWINGGROUP records. The Escher
    // data runs across their borders, so it is joined before it is parsed.
    for (; j < globals.size() && (globals[j].Sid == Xls::Sid::Continue || globals[j].Sid == kMsoDrawingGroup); ++j)
      data += globals[j].Body;
    g.End = j;
    g.Stream = Xls::Escher::EscherStream::Parse(data);
    if (g.Stream.Serialize() != data) throw Xls::Escher::EscherFormatException("the drawing group does not read back");
    return g;
  }
  return std::nullopt;
}

// The result points into the stream's child list, so it is good only until children are added to
// that container. The 16 bytes asked for are the four fixed counters that ClaimCluster updates.
EscherRecord* FindDgg(Xls::Escher::EscherStream& stream) {
  for (EscherRecord& r : stream.Records)
    if (r.Type == RecordType::DggContainer)
      for (EscherRecord& c : r.Children)
        if (c.Type == kDgg && c.Data.size() >= 16) return &c;
  return nullptr;
}

// Replaces the book's drawing group, or adds it where it belongs; found
// again, as fonts may have been added before it since it was read.
void WriteDrawingGroup(Xls::XlsBook& book, const DrawingGroup& g) {
  std::vector<EscherRecord> records = g.Stream.Records;
  for (EscherRecord& r : records) r.FixLengths();
  std::string data;
  for (const EscherRecord& r : records) r.AppendTo(data);
  std::size_t at = XlsLegendPainter::DrawingGroupPosition(book.Globals());
  if (auto old = ReadDrawingGroup(book)) {
    at = old->First;
    // Each removal moves the next record up to the same index, so First is removed again and again
    // instead of k.
    for (std::size_t k = old->First; k < old->End; ++k) book.RemoveGlobal(old->First);
  }
  // Cuts the data into bodies of the largest size allowed. The first piece gets the group's own
  // record type and the others become CONTINUE records, which ReadDrawingGroup joins again.
  for (std::size_t p = 0; p < data.size(); p += Xls::MaxRecordBody)
    book.InsertGlobal(at++, {p == 0 ? kMsoDrawingGroup : Xls::Sid::Continue,
                             data.substr(p, std::min(Xls::MaxRecordBody, data.size() - p))});
}

// Claims a new cluster of shape ids for drawing `dgid`; the first id of the cluster.
std::uint32_t ClaimCluster(EscherRecord& dgg, std::uint32_t dgid, std::uint32_t shapes, bool newDrawing) {
  const std::uint32_t clusters = LoadU32(dgg.Data, 4);
  // The stored cluster count is one above the number in use, so it also names the next free
  // cluster: a count of 3 gives 3 x 1024 = 3072. A count of 0 is treated as 1, which keeps ids
  // below 1024 out of use.
  const std::uint32_t base = std::max<std::uint32_t>(clusters, 1) * kClusterSize;
  // The counters are, in order, an upper bound for shape ids, the cluster count, the shapes and
  // the drawings. For a fresh group and a new drawing with five shapes, 1024, 1, 0, 0 becomes
  // 1030, 2, 5, 1, and the pair (drawing 1, 6 ids used) is appended.
  Formats::StoreLE<std::uint32_t>(dgg.Data, 0, base + shapes + 1);
  Formats::StoreLE<std::uint32_t>(dgg.Data, 4, std::max<std::uint32_t>(clusters, 1) + 1);
  Formats::StoreLE<std::uint32_t>(dgg.Data, 8, LoadU32(dgg.Data, 8) + shapes);
  if (newDrawing) Formats::StoreLE<std::uint32_t>(dgg.Data, 12, LoadU32(dgg.Data, 12) + 1);
  dgg.Data += Int32s({static_cast<std::int32_t>(dgid), static_cast<std::int32_t>(shapes + 1)});
  dgg.StatedLength = static_cast<std::uint32_t>(dgg.Data.size());
  return base;
}

// The dot pattern's picture: added to the drawing group once per book, its
// reference count raised on every use; the picture index for fillBlip.
std::uint32_t DotPattern(EscherRecord& dggContainer, XlsLegendPainter::BookState& state) {
  auto store = std::find_if(dggContainer.Children.begin(), dggContainer.Children.end(),
                            [](const EscherRecord& c) { return c.Type == kBStore; });
  // Index 0 means that the picture is not in the book yet. A later sheet reads the group back with
  // the picture in it and only raises its count.
  if (state.PatternPicture == 0) {
    if (store == dggContainer.Children.end()) {
      auto dgg = std::find_if(dggContainer.Children.begin(), dggContainer.Children.end(),
                              [](const EscherRecord& c) { return c.Type == kDgg; });
      // The picture store belongs directly after the Dgg record. This insertion can move the
      // container's other children in memory, so pointers to them, such as the one from FindDgg,
      // must not be used afterwards.
      store = dggContainer.Children.insert(dgg == dggContainer.Children.end() ? dgg : std::next(dgg), Box(kBStore, {}));
    }
    static const std::string png = Formats::Base64::Decode(kDotPattern);
    std::string blipData(kDotPatternUid);
    blipData += '\xFF';
    blipData += png;
    const EscherRecord blip = Atom(kBlipPng, 0, 0x6E0, std::move(blipData));
    std::string bse;
    bse += static_cast<char>(kPngBlipType);
    bse += static_cast<char>(kPngBlipType);
    bse += kDotPatternUid;
    AppendLE<std::uint16_t>(bse, 0x00FF);
    // The size covers the picture record with its header, as that record is embedded at the end of
    // this entry.
    AppendLE<std::uint32_t>(bse, static_cast<std::uint32_t>(EscherRecord::HeaderSize + blip.Data.size()));
    AppendLE<std::uint32_t>(bse, 0);  // references, counted below
    bse.append(8, '\0');              // delay offset, unused, name length, unused
    blip.AppendTo(bse);
    store->Children.push_back(Atom(kBse, 2, kPngBlipType, std::move(bse)));
    // The store's instance is its number of entries, so it is set anew after each addition.
    // Picture indexes count from 1, which makes the new entry's index equal to that number.
    store->Options = static_cast<std::uint16_t>(0x000F | (store->Children.size() << 4));
    state.PatternPicture = static_cast<std::uint32_t>(store->Children.size());
  }
  if (store == dggContainer.Children.end() || state.PatternPicture > store->Children.size())
    throw Xls::Escher::EscherFormatException("the dot pattern's picture is missing");
  EscherRecord& bse = store->Children[state.PatternPicture - 1];
  if (bse.Data.size() < 28) throw Xls::Escher::EscherFormatException("the dot pattern's picture is damaged");
  // The reference count lies at offset 24, after two type bytes, the 16-byte identifier, a
  // two-byte tag and the four-byte size (2 + 16 + 2 + 4).
  Formats::StoreLE<std::uint32_t>(bse.Data, 24, LoadU32(bse.Data, 24) + 1);
  return state.PatternPicture;
}

// The pairs after the 16 fixed bytes each begin with a drawing id. The result is one above the
// highest, or 1 when there are no pairs.
std::uint32_t NewDrawingId(const EscherRecord& dgg) {
  std::uint32_t id = 0;
  for (std::size_t at = 16; at + 8 <= dgg.Data.size(); at += 8) id = std::max(id, LoadU32(dgg.Data, at));
  return id + 1;
}

// Looks through all of the records, those of embedded substreams included, so that the new ids are
// above every object id found there. The first id is 1 when there are no objects.
std::uint16_t NextObjectId(const std::vector<XlsRawRecord>& records) {
  std::uint16_t id = 0;
  for (const auto& r : records)
    if (r.Sid == Xls::Sid::Obj && r.Body.size() >= 8 && LoadU16(r.Body, 0) == 0x15)
      id = std::max(id, LoadU16(r.Body, 6));
  return static_cast<std::uint16_t>(id + 1);
}

}  // namespace

// Measures the first FONT record long enough to hold a name: the name starts at offset 14 and the
// height is in twentieths of a point, so 220 means 11 points. When no font can be read or measured
// the result is 7 pixels; only running out of memory is passed on.
int XlsLegendPainter::DigitWidth(const Xls::XlsBook& book) {
  try {
    for (const auto& r : book.Globals()) {
      if (r.Sid != Xls::Sid::Font || r.Body.size() < 16) continue;
      Xls::BiffFragments name(std::string_view(r.Body).substr(14));
      return Excel::DigitWidth(FontMeasurement::System(), name.ShortUnicodeString(), LoadU16(r.Body, 0) / 20.0);
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return 7;
}

// The width of a column in pixels, 0 when it is hidden. digitPixels must not be 0, as the width is
// divided by it.
double XlsLegendPainter::ColumnPixels(Xls::XlsBook& book, std::size_t sheet, std::uint16_t column, int digitPixels) {
  const auto& records = book.SheetRecords(sheet);
  // The width in 1/256 of a character: the column's COLINFO, else the
  // sheet's standard width, else its default width in whole characters.
  std::optional<std::uint16_t> width, standard;
  bool hidden = false, covered = false;
  std::uint16_t chars = 8;
  Xls::ForEachOwnRecord(records, [&](std::size_t i) {
    const auto& b = records[i].Body;
    const std::uint16_t sid = records[i].Sid;
    // The first COLINFO whose range holds the column decides, and later ones that overlap it are
    // ignored.
    if (sid == kColInfo && !covered && b.size() >= 10 && column >= LoadU16(b, 0) && column <= LoadU16(b, 2)) {
      covered = true;
      hidden = (LoadU16(b, 8) & 1) != 0;
      width = LoadU16(b, 4);
    }
    if (sid == kStandardWidth && !standard && b.size() >= 2) standard = LoadU16(b, 0);
    if (sid == Xls::Sid::DefColWidth && b.size() >= 2) chars = LoadU16(b, 0);
  });
  if (hidden) return 0.0;
  const int w = width ? *width : standard ? *standard : chars * 256;
  // As Excel turns widths into pixels: the default width has 5 pixels of
  // padding, any other rounds up from half a digit.
  if (w == chars * 256) return chars * digitPixels + 5.0;
  // With 7-pixel digits, a width of 2560 (ten characters) gives (18 + 2560) / 256 x 7 = 70.49, cut
  // to 70. The division 128 / digitPixels is meant in whole numbers. The default of eight
  // characters takes the branch above and gives 61.
  return std::trunc((128 / digitPixels + w) / 256.0 * digitPixels);
}

// Walks the columns from the left until the one that holds x, given in points, and expresses the
// rest as a share of 1023. With default columns of 61 pixels, or 45.75 points, x = 8 gives column
// 0 and offset 179. Hidden columns are passed over, and a position beyond the sheet ends at the
// right edge of the last column.
XlsLegendPainter::CellOffset XlsLegendPainter::ColumnAt(Xls::XlsBook& book, std::size_t sheet, double x,
                                                        int digitPixels) {
  double left = 0;
  for (int c = 0; c <= kLastColumn; ++c) {
    // A pixel is 0.75 points, as at 96 pixels per inch.
    const double points = ColumnPixels(book, sheet, static_cast<std::uint16_t>(c), digitPixels) * 0.75;
    if (points <= 0) continue;
    if (x < left + points || c == kLastColumn)
      return {static_cast<std::uint16_t>(c),
              static_cast<std::uint16_t>(std::clamp<long>(Round((x - left) / points * 1023), 0, 1023))};
    left += points;
  }
  return {kLastColumn, 1023};
}

// The same walk down the rows, with offsets in 255ths of the row's height. At the standard 255
// twips, or 12.75 points, y = 11 gives row 0 and offset 11 / 12.75 x 255 = 220.
XlsLegendPainter::CellOffset XlsLegendPainter::RowAt(Xls::XlsBook& book, std::size_t sheet, double y) {
  auto& cells = book.Cells(sheet);
  std::uint16_t standard = 255;
  const auto& records = book.SheetRecords(sheet);
  Xls::ForEachOwnRecord(records, [&](std::size_t i) {
    if (records[i].Sid == Xls::Sid::DefaultRowHeight && records[i].Body.size() >= 4)
      standard = LoadU16(records[i].Body, 2) & 0x7FFF;
  });
  double top = 0;
  for (int r = 0; r <= kLastRow; ++r) {
    double twips = standard;
    if (cells.HasRow(static_cast<std::uint16_t>(r))) {
      const std::string& body = cells.RowBody(static_cast<std::uint16_t>(r));
      // A hidden row counts as having no height. The top bit of the height field is a flag and is
      // masked off, as for the default height above.
      if (body.size() >= 14) twips = (LoadU16(body, 12) & 0x20) ? 0 : (LoadU16(body, 6) & 0x7FFF);
    }
    const double points = twips / 20.0;
    if (points <= 0) continue;
    if (y < top + points || r == kLastRow)
      return {static_cast<std::uint16_t>(r),
              static_cast<std::uint16_t>(std::clamp<long>(Round((y - top) / points * 255), 0, 255))};
    top += points;
  }
  return {kLastRow, 255};
}

// Finds the place for a new drawing group: right after COUNTRY if that follows the last
// BOUNDSHEET, else before the first SST if that does, else before the first EOF. With BOUNDSHEET
// records at 40 and 41 and COUNTRY at 42 the result is 43. Absent records count as -1, so an
// absent COUNTRY or SST is never chosen.
std::size_t XlsLegendPainter::DrawingGroupPosition(const std::vector<XlsRawRecord>& globals) {
  long country = -1, sst = -1, bound = -1, eof = -1;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    const long at = static_cast<long>(i);
    if (globals[i].Sid == kCountry && country < 0) country = at;
    if (globals[i].Sid == Xls::Sid::Sst && sst < 0) sst = at;
    if (globals[i].Sid == Xls::Sid::BoundSheet) bound = at;
    if (globals[i].Sid == Xls::Sid::Eof && eof < 0) eof = at;
  }
  if (bound < country) return static_cast<std::size_t>(country + 1);
  if (bound < sst) return static_cast<std::size_t>(sst);
  return eof >= 0 ? static_cast<std::size_t>(eof) : globals.size();
}

void XlsLegendPainter::Add(Xls::XlsBook& book, std::size_t sheet, const PaintLegend& legend, const PaintColors& colors,
                           const ColorIndex& colorIndex, BookState& state) {
  const std::vector<LegendBox> boxes = legend.Boxes(colors);
  // The legend's own group shape is counted along with its boxes.
  const auto shapes = static_cast<std::uint32_t>(boxes.size() + 1);

  // The drawing group, made when the book has none.
  std::optional<DrawingGroup> group = ReadDrawingGroup(book);
  if (!group) {
    group.emplace();
    group->Stream.Records.push_back(Box(RecordType::DggContainer, {Atom(kDgg, 0, 0, Int32s({kClusterSize, 1, 0, 0}))}));
  }
  EscherRecord* dgg = FindDgg(group->Stream);
  if (!dgg) throw Xls::Escher::EscherFormatException("the drawing group has no Dgg record");
  EscherRecord& dggContainer = *std::find_if(group->Stream.Records.begin(), group->Stream.Records.end(),
                                             [](const EscherRecord& r) { return r.Type == RecordType::DggContainer; });

  // The sheet's drawing, made (on a copy of its records until the end) when it has none.
  std::vector<XlsRawRecord> records = book.SheetRecords(sheet);
  std::optional<Xls::XlsDrawingRecords> drawing = Xls::XlsDrawingRecords::Load(records);
  std::size_t newAt = 0;
  bool newDrawing = false;
  std::uint32_t dgid = 0;
  if (!drawing) {
    // Drawing records are present but could not be loaded as a drawing. Adding a second one beside
    // them would give the sheet two, so the legend is given up before the sheet is touched.
    for (const auto& r : records)
      if (r.Sid == Xls::Sid::MsoDrawing) throw Xls::Escher::EscherFormatException("the drawing cannot be extended");
    newDrawing = true;
    dgid = NewDrawingId(*dgg);
  } else {
    const EscherRecord* dg =
        drawing->Stream().Records.empty() ? nullptr : drawing->Stream().Records.front().FirstChild(RecordType::Dg);
    if (!dg || dg->Data.size() < 8) throw Xls::Escher::EscherFormatException("the drawing has no Dg record");
    dgid = dg->Instance();
  }
  // Has to come before the boxes are built: DotPattern may insert into the same container, after
  // which dgg no longer points to the record. A new drawing needs one more shape for its top
  // group.
  const std::uint32_t base = ClaimCluster(*dgg, dgid, shapes + (newDrawing ? 1 : 0), newDrawing);
  // The base id itself belongs to the top group of a new drawing; in an existing drawing it is
  // left unused.
  std::uint32_t nextId = base + 1;
  if (newDrawing) {
    EscherRecord patriarch =
        Box(RecordType::SpContainer, {Atom(RecordType::Fspgr, 1, 0, Int32s({0, 0, 0, 0})),
                                      Atom(RecordType::Fsp, 2, 0, Int32s({static_cast<std::int32_t>(base), 5}))});
    EscherRecord dgContainer =
        Box(RecordType::DgContainer,
            {Atom(RecordType::Dg, 0, static_cast<std::uint16_t>(dgid), Int32s({1, static_cast<std::int32_t>(base)})),
             Box(RecordType::SpgrContainer, {std::move(patriarch)})});
    std::string data;
    dgContainer.AppendTo(data);
    // The drawing goes before the sheet's first NOTE or WINDOW2 record. It is inserted into the
    // copy and loaded again, so that new and existing drawings are extended by the same steps
    // below.
    newAt = FirstOf(records, {Xls::Sid::Note, Xls::Sid::Window2});
    records.insert(records.begin() + static_cast<long>(newAt), {Xls::Sid::MsoDrawing, std::move(data)});
    drawing = Xls::XlsDrawingRecords::Load(records);
    if (!drawing) throw Xls::Escher::EscherFormatException("the new drawing does not read back");
  }

  // The group anchored to cells, its children placed in twentieths of a point.
  const CellOffset c1 = ColumnAt(book, sheet, 8, state.DigitPixels),
                   c2 = ColumnAt(book, sheet, legend.Width() + 8, state.DigitPixels);
  const CellOffset r1 = RowAt(book, sheet, 11), r2 = RowAt(book, sheet, legend.Height() + 11);
  std::string anchor;
  for (std::uint16_t v :
       {std::uint16_t{2}, c1.Index, c1.Offset, r1.Index, r1.Offset, c2.Index, c2.Offset, r2.Index, r2.Offset})
    AppendLE<std::uint16_t>(anchor, v);
  // The group's inner coordinate space has the legend's size in twentieths of a point, and the
  // boxes' child anchors use the same units, so 150 points are 3000 in both.
  const auto w20 = static_cast<std::int32_t>(Round(legend.Width() * 20)),
             h20 = static_cast<std::int32_t>(Round(legend.Height() * 20));
  std::uint16_t objectId = NextObjectId(records);
  std::vector<EscherRecord> members;
  // Maps the index of a childless Escher record, counted depth first through the new group, to the
  // BIFF records that must follow it. Each OBJ follows its shape's ClientData and each text its
  // ClientTextbox.
  std::map<std::size_t, std::vector<XlsRawRecord>> after;
  std::size_t leaves = 0;
  members.push_back(Box(RecordType::SpContainer,
                        {Atom(RecordType::Fspgr, 1, 0, Int32s({0, 0, w20, h20})),
                         Atom(RecordType::Fsp, 2, 0, Int32s({static_cast<std::int32_t>(nextId++), 0x201})),
                         Properties({}, Loc::Get("Legend.GroupName")), Atom(RecordType::ClientAnchor, 0, 0, anchor),
                         Atom(RecordType::ClientData, 0, 0, "")}));
  // The group shape has five such records, 0 to 4, so its OBJ follows number 4. A first box with
  // text then has its OBJ after 8 and its text after 9. Any record added to a shape must be
  // counted here too, or the OBJ and text records land in the wrong places.
  leaves += 5;
  after[leaves - 1] = {Obj(0, objectId++)};
  for (const LegendBox& box : boxes) {
    std::map<std::uint16_t, std::uint32_t> props;
    if (box.Text) props.insert({{0x0081, 25400}, {0x0082, 0}, {0x0083, 25400}, {0x0084, 0}, {0x0085, 2}});
    if (box.Fill) {
      props[0x01BF] = 0x00010000;
      props[0x0181] = XlsBookColors::DrawingColor("FF" + *box.Fill);
      // Opacity is a fixed-point number with 65536 as one, so 0.5 is stored as 32768. A fully
      // opaque fill needs no entry.
      if (box.FillOpacity < 1) props[0x0182] = static_cast<std::uint32_t>(Round(box.FillOpacity * 65536));
      if (box.Dots) {
        props[0x0180] = 1;  // pattern fill: black dots over the box's colour
        props[0x0181] = 0;
        // With dots the box's own colour moves to the background of the pattern, as the foreground
        // is now the black of the dots.
        props[0x0183] = XlsBookColors::DrawingColor("FF" + *box.Fill);
        props[0x4186] = DotPattern(dggContainer, state);
      }
    } else {
      props[0x01BF] = 0x00110000;
    }
    if (box.Line) {
      props[0x01C0] = XlsBookColors::DrawingColor("FF" + *box.Line);
      // Line widths are in units of 1/12700 point: 0.75 points become 9525.
      props[0x01CB] = static_cast<std::uint32_t>(Round(box.LinePt * 12700));
      props[0x01FF] = 0x00080008;
    } else {
      props[0x01FF] = 0x00080000;
    }
    const std::uint16_t shapeType = box.Text ? 202 : 1;
    std::vector<EscherRecord> parts{
        Atom(RecordType::Fsp, 2, shapeType, Int32s({static_cast<std::int32_t>(nextId++), 0xA02})), Properties(props),
        Atom(RecordType::ChildAnchor, 0, 0,
             Int32s({static_cast<std::int32_t>(Round(box.X * 20)), static_cast<std::int32_t>(Round(box.Y * 20)),
                     static_cast<std::int32_t>(Round((box.X + box.W) * 20)),
                     static_cast<std::int32_t>(Round((box.Y + box.H) * 20))})),
        Atom(RecordType::ClientData, 0, 0, "")};
    leaves += 4;
    after[leaves - 1] = {Obj(box.Text ? 6 : 2, objectId++)};
    if (box.Text) {
      parts.push_back(Atom(RecordType::ClientTextbox, 0, 0, ""));
      ++leaves;
      after[leaves - 1] = TextRecords(*box.Text, box.Center, FontOf(book, box, colorIndex, state));
    }
    members.push_back(Box(RecordType::SpContainer, std::move(parts)));
  }
  std::vector<EscherRecord> legendGroup{Box(RecordType::SpgrContainer, std::move(members))};

  // Into the sheet's top group, after every shape; the Dg record counts the new shapes.
  EscherRecord& dgContainer = drawing->Stream().Records.front();
  // Takes the last group container among the drawing's children. Starting from the child count
  // lets the check below tell that none was found.
  std::size_t top = dgContainer.Children.size();
  for (std::size_t k = 0; k < dgContainer.Children.size(); ++k)
    if (dgContainer.Children[k].Type == RecordType::SpgrContainer) top = k;
  if (top == dgContainer.Children.size()) throw Xls::Escher::EscherFormatException("the drawing has no shape tree");
  for (EscherRecord& c : dgContainer.Children)
    if (c.Type == RecordType::Dg && c.Data.size() >= 8 && !newDrawing) {
      // An existing drawing adds the legend's shapes to its count; a new one counts them plus its
      // top group. The second field is the last id given out: with base 1024 and three boxes the
      // group is 1025, the boxes 1026 to 1028, and 1028 is stored.
      Formats::StoreLE<std::uint32_t>(c.Data, 0, LoadU32(c.Data, 0) + shapes);
      Formats::StoreLE<std::uint32_t>(c.Data, 4, nextId - 1);
    } else if (c.Type == RecordType::Dg && c.Data.size() >= 8) {
      Formats::StoreLE<std::uint32_t>(c.Data, 0, shapes + 1);
      Formats::StoreLE<std::uint32_t>(c.Data, 4, nextId - 1);
    }
  drawing->Insert({0, top}, dgContainer.Children[top].Children.size(), std::move(legendGroup), std::move(after));

  // Written back through the book, which refuses to touch the cell records.
  std::vector<XlsRawRecord> rebuilt = drawing->Rebuild();
  // A new drawing was inserted only into the copy, so in the book it replaces an empty range at
  // newAt; an existing one replaces the records it was read from.
  if (newDrawing)
    book.ReplaceSheetRecords(sheet, newAt, newAt, std::move(rebuilt));
  else
    book.ReplaceSheetRecords(sheet, drawing->First(), drawing->End(), std::move(rebuilt));
  // Comes last, so if replacing the sheet's records throws, the book's drawing group is still as
  // it was.
  WriteDrawingGroup(book, *group);
}

}  // namespace Ruvex::Excel
