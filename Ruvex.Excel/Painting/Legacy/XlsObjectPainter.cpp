/*
 * Marks the shapes of a legacy worksheet's drawing as changed or redundant, or mutes them when
 * they have no difference, and in a separate pass makes hidden shapes visible. Both passes load
 * the sheet's drawing records, edit the shapes in memory and write the drawing back once at the
 * end, and only if something was touched. A shape carrying an Office 2007 blob normally has its
 * DrawingML rewritten; otherwise its Escher properties and text fonts are edited. Failures are
 * mostly caught shape by shape, so one unreadable shape does not stop the rest, and the callers
 * get back the names or the number of the failed ones.
 */
#include "Ruvex.Excel/Painting/Legacy/XlsObjectPainter.h"

#include <algorithm>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsBookColors.h"
#include "Ruvex.Excel/Painting/Legacy/XlsStyles.h"
#include "Ruvex.Excel/Painting/Package/DrawingColorCleaner.h"
#include "Ruvex.Excel/Painting/Package/DrawingDiffPainter.h"
#include "Ruvex.Excel/Painting/Package/HiddenContent.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"

namespace Ruvex::Excel {

namespace {

using Core::Common::CaughtFailures;
using Formats::LoadU16;
using Xls::Escher::EscherPropertyTable;
using Xls::Escher::EscherRecord;
namespace RecordType = Xls::Escher::RecordType;

namespace Property {
// Escher property numbers. The two boolean entries each pack several switches into one 32-bit
// value: the high half says which bits of the low half count.
constexpr std::uint16_t FillType = 0x0180;
constexpr std::uint16_t FillColor = 0x0181;
constexpr std::uint16_t FillOpacity = 0x0182;
constexpr std::uint16_t FillBooleans = 0x01BF;
constexpr std::uint16_t LineColor = 0x01C0;
constexpr std::uint16_t LineDashing = 0x01CE;
constexpr std::uint16_t LineBooleans = 0x01FF;
}  // namespace Property

// kNotFilled marks the fill switch as given and leaves its value at 0, whereas kFilled does not
// give that switch, so the default, filled, applies. kLineShown gives the line switch and sets it,
// hence the bit in both halves.
constexpr std::uint32_t kFilled = 0x00010000, kNotFilled = 0x00110000;
constexpr std::uint32_t kLineShown = 0x00080008;
constexpr std::uint32_t kGrey = 0x00808080;
constexpr std::uint16_t kBlackFont = 8;           // palette index of black
// The bold bit is left out because BlackFontLike compares boldness through the font's weight
// field.
constexpr std::uint16_t kFontStyleBits = 0x000A;  // italic and strikeout

// The shape's primary property table. A shape without one is not painted:
// adding a record would move the places where the drawing's records are cut.
EscherRecord& PropertyTable(EscherRecord& shape) {
  // The reference points into the shape's own children, so it must not be used after that list is
  // changed. When this throws, Paint and Clean have not yet edited anything.
  for (EscherRecord& c : shape.Children)
    if (c.Type == RecordType::Fopt) return c;
  throw Xls::Escher::EscherFormatException("the shape has no property table");
}

// Turns the outline on without losing an existing dash style: the dashing is reset to 0 only if it
// is absent or 0xFFFFFFFF. The other line switches survive because the new flags are combined with
// the old ones.
void EnsureLineVisible(EscherRecord& table) {
  const auto dashing = EscherPropertyTable::Simple(table, Property::LineDashing);
  if (!dashing || *dashing == 0xFFFFFFFF) EscherPropertyTable::SetSimple(table, Property::LineDashing, 0);
  const std::uint32_t flags = EscherPropertyTable::Simple(table, Property::LineBooleans).value_or(0);
  EscherPropertyTable::SetSimple(table, Property::LineBooleans, flags | kLineShown);
}

// Expects a name already in lower case, as RewriteBlob hands it over. With kind "colors",
// "drs/diagrams/colors1.xml" matches, while "drs/diagrams/colors1.xml.rels" fails on the ending.
bool IsDiagramPart(const std::string& lowerName, std::string_view kind) {
  return lowerName.find("diagrams/" + std::string(kind)) != std::string::npos && lowerName.ends_with(".xml");
}

// Matches on the end of the name alone, so the folder of the part does not matter. The name must
// already be in lower case.
bool IsShapePart(const std::string& lowerName) {
  return lowerName.ends_with("shapexml.xml") || lowerName.ends_with("connectorxml.xml") ||
         lowerName.ends_with("e2odoc.xml");
}

// An Office 2007 shape blob (a zip package) rewritten entry by entry, in the
// same order and under the same names: `rewrite` gives an entry's new bytes
// or none to keep it byte for byte. None when no entry was rewritten.
template <class F>
std::optional<std::string> RewriteBlob(std::string_view blob, F rewrite) {
  // The archive gets its own shared copy of the bytes, so it does not depend on the caller's view.
  auto zip = Formats::ZipArchive::FromBytes(std::make_shared<const std::string>(blob));
  Formats::StringSink sink;
  Formats::ZipWriter writer(sink);
  // One budget covers the unpacked size of all entries together, not of each one. With 100 bytes
  // left, entries of 30 and 50 leave 20 for the next.
  std::uint64_t budget = Xls::XlsObjectParser::BlobBudget;
  bool rewritten = false;
  for (const auto& entry : zip->Entries()) {
    std::string bytes = zip->ReadAll(entry, budget);
    // Taking the smaller value keeps the unsigned budget from wrapping round below zero.
    budget -= std::min<std::uint64_t>(budget, bytes.size());
    if (auto changed = rewrite(Core::Text::AsciiStrToLower(entry.Name), bytes)) {
      bytes = std::move(*changed);
      rewritten = true;
    }
    // The original name is written, not the lower-case one given to `rewrite`, so references
    // inside the package still match.
    writer.AddEntry(entry.Name, bytes);
  }
  writer.Finish();
  // The new package is dropped here if nothing changed, so the caller can leave the original blob
  // as it is.
  if (!rewritten) return std::nullopt;
  return sink.Take();
}

// The metroBlob of the shape's property tables, replaced by what `rewrite`
// makes of it; false when the shape has none.
template <class F>
bool WithMetroBlob(EscherRecord& shape, F rewrite) {
  for (EscherRecord& table : shape.Children) {
    // The blob may sit in the primary or the tertiary table; the first one found is the only one
    // handled.
    if (table.Type != RecordType::Fopt && table.Type != RecordType::TertiaryFopt) continue;
    for (const auto& p : EscherPropertyTable::Read(table)) {
      if (!p.IsComplex() || p.Number() != Xls::Escher::PropertyId::MetroBlob) continue;
      if (auto blob = rewrite(p.ComplexData))
        EscherPropertyTable::SetComplex(table, Xls::Escher::PropertyId::MetroBlob, *blob);
      // True means that a blob exists, even if `rewrite` returned none. Callers rely on this to
      // skip the Escher properties of such a shape.
      return true;
    }
  }
  return false;
}

}  // namespace

// Cleans the blob's own colours first and then, if the shape has a difference, paints the mark
// over the cleaned result. Without a kind the shape is only cleaned. None means either that no
// entry was of a known sort or that rewriting failed; in both cases the blob stays as it was.
std::optional<std::string> XlsObjectPainter::TransformMetroBlob(std::string_view blob,
                                                                std::optional<ObjectDiffKind> kind,
                                                                const PaintColors& colors, bool redFont) {
  try {
    return RewriteBlob(blob, [&](const std::string& name, const std::string& bytes) -> std::optional<std::string> {
      const bool colorsPart = IsDiagramPart(name, "colors"), drawingPart = IsDiagramPart(name, "drawing");
      // Other entries, such as relationships and content types, are carried over byte for byte.
      if (!colorsPart && !drawingPart && !IsShapePart(name)) return std::nullopt;
      XmlDocument doc = XmlDom::Load(bytes);
      if (colorsPart) {
        DrawingColorCleaner::CleanDiagramColors(doc);
        if (kind) DrawingDiffPainter::PaintDiagramColors(doc, *kind, colors);
      } else if (drawingPart) {
        DrawingColorCleaner::CleanDiagramDrawing(doc);
        if (kind) DrawingDiffPainter::PaintDiagramDrawing(doc, *kind, colors);
      } else {
        DrawingColorCleaner::Clean(doc);
        if (kind) DrawingDiffPainter::PaintMetroShape(doc, *kind, colors, redFont);
      }
      return XmlDom::SaveToString(doc);
    });
  } catch (const std::bad_alloc&) {
    // Running out of memory is passed on, not taken for an unreadable blob.
    throw;
  } catch (...) {
    // A blob that cannot be rewritten keeps the shape's look; the shape still counts as painted.
    CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintMetroBlob");
    return std::nullopt;
  }
}

// Unlike TransformMetroBlob this lets exceptions through, so that Reveal can count the shape as
// failed. None means that no part had anything hidden.
std::optional<std::string> XlsObjectPainter::RevealMetroBlob(std::string_view blob) {
  return RewriteBlob(blob, [](const std::string& name, const std::string& bytes) -> std::optional<std::string> {
    // RewriteBlob passes the name in lower case, so an entry ending in ".XML" is found too.
    if (!name.ends_with(".xml")) return std::nullopt;
    XmlDocument doc = XmlDom::Load(bytes);
    if (!HiddenContent::RevealDrawing(doc)) return std::nullopt;
    return XmlDom::SaveToString(doc);
  });
}

// Gives fill and outline the same colour. Throws before any edit if the shape has no primary
// property table.
void XlsObjectPainter::Paint(EscherRecord& shape, const std::string& argb) {
  EscherRecord& table = PropertyTable(shape);
  const std::uint32_t color = XlsBookColors::DrawingColor(argb);
  // A gradient or pattern would mix the mark with the shape's own colours.
  if (EscherPropertyTable::Simple(table, Property::FillType).value_or(0) != 0)
    EscherPropertyTable::SetSimple(table, Property::FillType, 0);
  EscherPropertyTable::SetSimple(table, Property::FillBooleans, kFilled);
  EscherPropertyTable::SetSimple(table, Property::FillColor, color);
  EscherPropertyTable::SetSimple(table, Property::FillOpacity, PaintedOpacity);
  EnsureLineVisible(table);
  EscherPropertyTable::SetSimple(table, Property::LineColor, color);
}

// Leaves the shape as a grey outline without fill, so that the painted ones stand out. The old
// fill type and colour stay in the table but no longer show.
void XlsObjectPainter::Clean(EscherRecord& shape) {
  EscherRecord& table = PropertyTable(shape);
  EscherPropertyTable::SetSimple(table, Property::FillBooleans, kNotFilled);
  EnsureLineVisible(table);
  EscherPropertyTable::SetSimple(table, Property::LineColor, kGrey);
}

// Returns the index of a black font that otherwise looks like the given one: the font itself if it
// is black already, else a matching font of the book, else a new one. Looking first keeps the font
// table from growing with every shape and run.
std::uint16_t XlsObjectPainter::BlackFontLike(Xls::XlsStyleTable& fonts, std::uint16_t font) {
  const std::string source = fonts.Font(font);
  if (LoadU16(source, 4) == kBlackFont) return font;
  const std::string wanted = XlsStyles::FontLike(source, kBlackFont);
  // The fields a black font must share: height, italic and strikeout,
  // colour, bold state, script, underline, and the name.
  auto same = [&](const std::string& f) {
    // The 16 bytes are the fixed fields up to the name's length and width bytes, so the reads
    // below stay inside the record.
    if (f.size() < 16 || LoadU16(f, 0) != LoadU16(wanted, 0) || LoadU16(f, 4) != kBlackFont) return false;
    if ((LoadU16(f, 2) & kFontStyleBits) != (LoadU16(wanted, 2) & kFontStyleBits)) return false;
    // Weights are compared only as bold or not: 400 and 500 count as equal, 400 and 700 do not.
    if ((LoadU16(f, 6) == 700) != (LoadU16(wanted, 6) == 700) || LoadU16(f, 8) != LoadU16(wanted, 8)) return false;
    if (f[10] != wanted[10]) return false;
    return Xls::BiffFragments(std::string_view(f).substr(14)).ShortUnicodeString() ==
           Xls::BiffFragments(std::string_view(wanted).substr(14)).ShortUnicodeString();
  };
  // The index runs up to and including the record count because BIFF numbers fonts without using
  // index 4: five records have the indexes 0 to 3 and 5. HasFont skips the gap.
  for (std::size_t k = 0; k <= fonts.FontRecordCount(); ++k)
    if (fonts.HasFont(k) && same(fonts.Font(k))) return static_cast<std::uint16_t>(k);
  return fonts.AddFont(wanted);
}

// Points every run of the text at a black font. The work is done on a copy that replaces the
// original only at the end, so a text that does not read is left unchanged when this throws. Fonts
// already added to the book stay there.
void XlsObjectPainter::TryBlackText(std::vector<Xls::XlsRawRecord>& text, Xls::XlsStyleTable& fonts) {
  if (text.empty() || text[0].Sid != Xls::Sid::Txo || text[0].Body.size() < 14)
    throw Xls::XlsRecordException("a shape's text has no TXO record");
  // The text is the TXO record and the CONTINUE records directly behind it; whatever follows in
  // `text` is not touched.
  std::size_t end = 1;
  while (end < text.size() && text[end].Sid == Xls::Sid::Continue) ++end;
  std::vector<Xls::XlsRawRecord> edited(text.begin(), text.begin() + static_cast<long>(end));
  const std::uint16_t chars = LoadU16(edited[0].Body, 10), runBytes = LoadU16(edited[0].Body, 12);
  if (chars == 0) return;
  // The characters fill the first CONTINUE records (each with its own byte
  // of width), the runs the ones after them.
  std::size_t k = 1;
  for (std::size_t left = chars; left > 0; ++k) {
    if (k >= edited.size() || edited[k].Body.empty()) throw Xls::XlsRecordException("a shape's text is cut short");
    // The lowest bit of the first byte tells whether characters take two bytes or one. A body of
    // 11 bytes with the bit set holds (11 - 1) / 2 = 5 characters.
    const std::size_t width = (edited[k].Body[0] & 1) ? 2 : 1, n = (edited[k].Body.size() - 1) / width;
    // Without this check a record holding only its width byte would be skipped over as if it were
    // text.
    if (n == 0) throw Xls::XlsRecordException("a shape's text is cut short");
    left -= std::min(n, left);
  }
  // Run data may be split over several CONTINUE records, even in the middle of a number. This list
  // lets the code below address it as one row of bytes and still write to the right record.
  std::vector<std::pair<std::size_t, std::size_t>> at;  // each run byte: its record and offset
  for (std::size_t j = k; j < edited.size(); ++j)
    for (std::size_t b = 0; b < edited[j].Body.size(); ++b) at.emplace_back(j, b);
  auto byte = [&](std::size_t i) -> char& { return edited[at[i].first].Body[at[i].second]; };
  auto u16 = [&](std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(byte(i)) |
                                      (static_cast<unsigned char>(byte(i + 1)) << 8));
  };
  if (runBytes == 0 && at.empty()) {
    // No runs: the whole text in the black font like font 0, and the last run that ends it.
    std::string runs;
    // Builds 16 bytes: an 8-byte run starting at character 0 with its font, then an 8-byte end
    // entry holding the character count.
    Formats::AppendLE<std::uint16_t>(runs, 0);
    Formats::AppendLE<std::uint16_t>(runs, BlackFontLike(fonts, 0));
    runs.append(4, '\0');
    Formats::AppendLE<std::uint16_t>(runs, chars);
    runs.append(6, '\0');
    // The TXO record states the size of the run data, so it must be updated along with the added
    // record.
    Formats::StoreLE<std::uint16_t>(edited[0].Body, 12, static_cast<std::uint16_t>(runs.size()));
    edited.push_back({Xls::Sid::Continue, std::move(runs)});
  } else {
    // The smallest readable form is one run and the end entry, 8 bytes each.
    if (runBytes < 16 || runBytes % 8 != 0 || at.size() < runBytes)
      throw Xls::XlsRecordException("a shape's text runs do not read");
    // For example, 24 bytes give 24 / 8 - 1 = 2 runs; the first stops where the second starts, the
    // second at the character count.
    const std::size_t runs = runBytes / 8 - 1;  // the last entry only ends the text
    for (std::size_t r = 0; r < runs; ++r) {
      const std::uint16_t start = u16(8 * r), stop = r + 1 < runs ? u16(8 * (r + 1)) : chars;
      // A run that covers no characters keeps its font, which avoids adding a black font nobody
      // would see.
      if (start >= stop) continue;
      const std::uint16_t black = BlackFontLike(fonts, u16(8 * r + 2));
      // Only the font index, bytes 2 and 3 of the entry, is replaced, low byte first; the start
      // position stays.
      byte(8 * r + 2) = static_cast<char>(black & 0xFF);
      byte(8 * r + 3) = static_cast<char>(black >> 8);
    }
  }
  text.erase(text.begin(), text.begin() + static_cast<long>(end));
  text.insert(text.begin(), std::make_move_iterator(edited.begin()), std::make_move_iterator(edited.end()));
}

// Returns how many shapes could not be revealed; 1 also stands for a drawing that cannot be loaded
// or written as a whole. A sheet without drawing records gives 0.
int XlsObjectPainter::Reveal(std::vector<Xls::XlsRawRecord>& records, bool isChartSheet, const CommitDrawing& commit) {
  constexpr std::uint16_t kBooleanProperties = 0x03BF, kCommentObject = 0x19;
  constexpr std::uint32_t kHiddenShape = 0x2;
  try {
    auto drawing = Xls::XlsDrawingRecords::Load(records);
    if (!drawing) {
      const bool hasDrawing =
          std::any_of(records.begin(), records.end(), [](const auto& r) { return r.Sid == Xls::Sid::MsoDrawing; });
      return hasDrawing ? 1 : 0;
    }
    const auto objects = drawing->RecordsById();
    bool changed = false;
    int failed = 0;
    for (auto& [id, shape] : drawing->ShapesById()) {
      // Cell comments are skipped and keep their hidden state.
      if (auto r = objects.find(id); r != objects.end() && r->second.HasObj && r->second.ObjectType == kCommentObject)
        continue;
      // A worksheet's Office 2007 shape shows its DrawingML: that is what gets revealed.
      try {
        // A shape with a blob is finished here, whether or not anything in it was hidden, and its
        // Escher flag is not looked at. On a chart sheet the blob is passed over and the flag
        // decides.
        if (!isChartSheet && WithMetroBlob(*shape, [&](std::string_view blob) {
              auto revealed = RevealMetroBlob(blob);
              changed |= revealed.has_value();
              return revealed;
            }))
          continue;
      } catch (const std::bad_alloc&) {
        // This leaves the loop for the outer handler, so nothing is committed and the result is 1.
        throw;
      } catch (...) {
        CaughtFailures::Report(std::current_exception(), "Excel.Xls.RevealObject");
        ++failed;
        continue;
      }
      for (EscherRecord& table : shape->Children) {
        if (table.Type != RecordType::Fopt && table.Type != RecordType::TertiaryFopt) continue;
        const auto flags = EscherPropertyTable::Simple(table, kBooleanProperties);
        if (!flags || !(*flags & kHiddenShape)) continue;
        // Clears only the value bit. A value of 0x00020002 becomes 0x00020000, which still states
        // the switch but now as not hidden.
        EscherPropertyTable::SetSimple(table, kBooleanProperties, *flags & ~kHiddenShape);
        changed = true;
      }
    }
    // An untouched drawing is not written back, so its records stay exactly as they were.
    if (changed) commit ? commit(*drawing) : drawing->Commit(records);
    return failed;
  } catch (...) {
    CaughtFailures::Report(std::current_exception(), "Excel.Xls.RevealObjects");
    return 1;
  }
}

// Returns the names of the objects that could not be painted; an entry without a value is an
// object without a name. Pictures are neither painted nor reported.
std::vector<std::optional<std::string>> XlsObjectPainter::CleanAndPaint(const Sheet& sheet) {
  std::vector<std::optional<std::string>> unpainted;
  if (sheet.Objects.empty()) return unpainted;
  // Used when the drawing as a whole cannot be loaded or written, since then no object carries its
  // mark.
  auto allNames = [&] {
    std::vector<std::optional<std::string>> names;
    for (const auto& o : sheet.Objects)
      if (o.Object.Kind() != Core::Model::SheetObjectKind::Picture) names.push_back(o.Object.Name());
    return names;
  };
  std::optional<Xls::XlsDrawingRecords> drawing;
  try {
    drawing = Xls::XlsDrawingRecords::Load(sheet.Records);
  } catch (...) {
    CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintObjects");
    return allNames();
  }
  // A drawing that would not be written back exactly is copied as it is.
  if (!drawing) return allNames();
  auto shapes = drawing->ShapesById();
  auto records = drawing->RecordsById();
  bool changed = false;
  for (std::size_t i = 0; i < sheet.Objects.size(); ++i) {
    const auto& parsed = sheet.Objects[i];
    // Objects without a shape id, or whose id is not in the drawing, are passed over without being
    // reported.
    if (parsed.Object.Kind() == Core::Model::SheetObjectKind::Picture || parsed.ShapeId < 0) continue;
    auto shape = shapes.find(static_cast<std::uint32_t>(parsed.ShapeId));
    if (shape == shapes.end()) continue;
    try {
      // The position in sheet.Objects is the key of both the differences and the plan, so that
      // list must keep its order.
      const int index = static_cast<int>(i);
      std::optional<ObjectDiffKind> kind;
      if (sheet.Diffs)
        if (auto d = sheet.Diffs->find(index); d != sheet.Diffs->end()) kind = d->second;
      const PaintColors colors = sheet.Plan ? sheet.Plan->ObjectColors(index, sheet.Colors) : sheet.Colors;
      bool redFont = false;
      if (sheet.Plan)
        if (auto paint = sheet.Plan->ObjectPaints->find(index); paint != sheet.Plan->ObjectPaints->end())
          redFont = paint->second.RedFont;
      // Set before the painting, so the drawing is also written when a later step for this shape
      // throws.
      changed = true;
      // An Office 2007 shape shows its DrawingML: that is what gets painted.
      if (!sheet.LegacyOnly && WithMetroBlob(*shape->second, [&](std::string_view blob) {
            return TransformMetroBlob(blob, kind, colors, redFont);
          }))
        continue;
      // Reached if the shape has no blob or the sheet asks for legacy properties only. Each kind
      // other than Changed takes the redundant colour.
      if (kind)
        Paint(*shape->second, *kind == ObjectDiffKind::Changed ? colors.DiffCell : colors.Redundant);
      else
        Clean(*shape->second);
      if (auto text = records.find(shape->first); sheet.Fonts && text != records.end() && text->second.Text) {
        try {
          TryBlackText(*text->second.Text, *sheet.Fonts);
        } catch (const std::bad_alloc&) {
          throw;
        } catch (...) {
          // A failure in the text alone does not put the shape on the unpainted list: its fill and
          // outline already carry the mark.
          CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintObjectText");
        }
      }
    } catch (...) {
      CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintObject");
      unpainted.push_back(parsed.Object.Name());
    }
  }
  if (!changed) return unpainted;
  // All edits so far exist only in the loaded drawing. If writing fails they are lost together, so
  // every object except pictures is reported.
  try {
    sheet.Commit ? sheet.Commit(*drawing) : drawing->Commit(sheet.Records);
  } catch (...) {
    CaughtFailures::Report(std::current_exception(), "Excel.Xls.PaintObjects");
    return allNames();
  }
  return unpainted;
}

}  // namespace Ruvex::Excel
