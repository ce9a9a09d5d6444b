/*
 * Gathers one pass of workbook records into per-sheet cells, notes, links, text box texts and
 * formula tokens. ProcessRecord sends each record by id to a handler, and the cell handlers end in
 * Put, which writes to the sheet the tracker says is current. The records of the globals (fonts,
 * cell formats, shared strings, sheet names) must come before the cells, because strike marks and
 * shared texts are looked up as each cell arrives. Some results span two records: a FORMULA waits
 * for its STRING and an OBJ for its TXO, held meanwhile in the pending fields. Formula tokens are
 * only stored here, not rendered.
 */
#include "Ruvex.Excel/Xls/CellCollector.h"

#include <cmath>
#include <cstring>

#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Ooxml/NumericText.h"
#include "Ruvex.Excel/Xls/Formula/Ptg.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"

namespace Ruvex::Excel::Xls {

using Core::Model::StrikeRanges;
using Formats::LoadU16;
using Formats::LoadU32;

namespace {

// Called before loads at fixed offsets. It measures Body alone, so bytes that lie in continuation
// records do not count towards n.
void NeedBody(const BiffRecord& r, std::size_t n) {
  if (r.Body.size() < n) throw XlsRecordException("record " + std::to_string(r.Sid) + " is too short");
}

// The bits are copied, not cast, because the bytes have no alignment and a pointer cast would
// break the aliasing rules.
double LoadF64(std::string_view b, std::size_t at) {
  const std::uint64_t bits = Formats::LoadU64(b, at);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Unpacks the 32-bit short form of a number. Bit 0x02 selects a signed integer in the upper 30
// bits, otherwise those 30 bits are the top of a double whose other bits are zero; bit 0x01
// divides by 100. For example 0xC0E7 has both bits set: 0xC0E7 >> 2 is 12345, which gives 123.45,
// while 0x3FF00000 has neither and gives 1.
double RkValue(std::uint32_t rk) {
  double v;
  if (rk & 0x02) {
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 0x01) ? v / 100 : v;
}

// A number as the package reader writes it; a value no cell can hold as a
// number (infinite, not a number) reads as the error it would show.
std::string NumberText(double x) {
  if (!std::isfinite(x)) return "#NUM!";
  return NumericText::Shortest(x);
}

// The columns of a BIFF8 sheet.
constexpr int kColumns = 256;

// Strike ranges and font runs count UTF-16 units, not the bytes of the UTF-8 text: an é is two
// bytes but one unit.
int Utf16Length(std::string_view text) { return static_cast<int>(Core::Text::Utf16Length(text)); }

}  // namespace

CellCollector::CellCollector(std::string path, bool readFormulas, TargetSet targets)
    : path_(std::move(path)), readFormulas_(readFormulas), targets_(std::move(targets)) {}

// The n-th sheet substream is matched with the n-th BOUNDSHEET name. With a target filter set, a
// substream that has no name is not wanted.
bool CellCollector::IsWantedSubstream(int index) const {
  if (!targets_) return true;
  if (index < 0 || index >= static_cast<int>(sheetNames_.size())) return false;
  return targets_(sheetNames_[static_cast<std::size_t>(index)]);
}

bool CellCollector::Keep(std::uint16_t sid) const {
  if (!targets_) return true;
  // These records pass even for unwanted sheets, since the tracker needs them to keep its sheet
  // index and nesting right. Dropping one would shift the records that follow to another sheet.
  if (sid == Sid::Eof || sid == Sid::WsBool || sid == Sid::Bof) return true;
  if (!tracker_.InSheetSubstream()) return true;
  return IsWantedSubstream(tracker_.SheetIndex());
}

std::vector<std::string> CellCollector::TargetSheetNames() const {
  std::vector<std::string> names;
  // The names come from the globals and the count from the substreams seen, so only positions
  // present in both are paired.
  const int n = std::min(tracker_.SheetCount(), static_cast<int>(sheetNames_.size()));
  for (int i = 0; i < n; ++i) {
    if (tracker_.IsTargetAt(i)) names.push_back(sheetNames_[static_cast<std::size_t>(i)]);
  }
  return names;
}

// A font index outside the table reads as not struck, so a bad index in a cell format or string
// run does no harm to the text.
bool CellCollector::FontStrike(int font) const noexcept {
  return font >= 0 && font < static_cast<int>(fontStrikes_.size()) && fontStrikes_[static_cast<std::size_t>(font)];
}

bool CellCollector::XfStrike(std::uint16_t xf) const noexcept {
  return xf < xfFonts_.size() && FontStrike(xfFonts_[xf]);
}

// Turns font runs into struck ranges. The text before the first run follows the cell's own font
// (whole), and each run closes the stretch before it and sets the state for the next. With length
// 10, whole false, a struck run at 3 and a plain one at 7, the single range is 3 to 7.
std::optional<std::string> CellCollector::RichStrike(const XlsString& s, bool whole) const {
  const int length = Utf16Length(s.Text);
  if (s.Runs.empty()) return whole ? StrikeRanges::Whole(length) : std::nullopt;
  std::vector<StrikeRanges::Range> ranges;
  bool current = whole;
  int start = 0;
  for (const FontRun& run : s.Runs) {
    if (current) ranges.emplace_back(start, run.Position);
    start = run.Position;
    current = FontStrike(run.Font);
  }
  // The last run has no successor to close it, so its stretch ends with the text.
  if (current) ranges.emplace_back(start, length);
  return StrikeRanges::Normalize(ranges, length);
}

std::optional<std::string> CellCollector::TxoStrike(const std::vector<FontRun>& runs, const std::string& text) const {
  if (runs.empty() || text.empty()) return std::nullopt;
  // A text box has no cell format to fall back on, so the text before its first run counts as not
  // struck.
  return RichStrike(XlsString{text, runs}, false);
}

// The common end of the cell handlers. The InWorksheet test comes first because SheetIndex is used
// as an index into sheets_ right after, and an empty text makes no cell.
void CellCollector::Put(int row, int column, ContentText text, std::optional<std::string> strike) {
  // A column past the 256 of the format is a damaged cell: skipped.
  if (!tracker_.InWorksheet() || text.Text().empty() || column >= kColumns) return;
  SheetData& sheet = sheets_[static_cast<std::size_t>(tracker_.SheetIndex())];
  sheet.Contents.Enter(row, column, std::move(text), std::nullopt, std::move(strike), true);
}

void CellCollector::Put(int row, int column, ContentText text, bool wholeStrike) {
  std::optional<std::string> strike;
  // The length has to be taken here, before the text is moved into the other overload.
  if (wholeStrike) strike = StrikeRanges::Whole(Utf16Length(text.Text()));
  Put(row, column, std::move(text), std::move(strike));
}

void CellCollector::OnBof(const BiffRecord& record) {
  // An entry is added only when the tracker reports a new sheet, which keeps sheets_ in step with
  // its SheetIndex. All entries watch the one guard_, so cells are counted over the whole
  // workbook, not per sheet.
  if (tracker_.OnBof(record.Body)) sheets_.emplace_back().Contents.Watch(&guard_);
}

// Stores the saved result of a formula cell and, when formulas are read, keeps its tokens for
// later. The result takes 8 bytes at offset 6: a double, unless the word at 12 is 0xFFFF; then
// byte 6 tells the kind (0 string, 1 boolean, 2 error) and byte 8 holds the boolean or error code.
void CellCollector::OnFormula(const BiffRecord& record) {
  NeedBody(record, 22);
  // The pieces are joined only when there are continuations, which spares a copy for the usual
  // record. The view b may point into joined, so joined must live as long as b is used.
  const std::string joined = record.Continues.empty() ? std::string() : record.Joined();
  const std::string_view b = record.Continues.empty() ? record.Body : std::string_view(joined);
  const int row = LoadU16(b, 0), column = LoadU16(b, 2);
  if (column >= kColumns) return;  // a damaged cell
  const std::uint16_t xf = LoadU16(b, 4);
  const std::uint16_t options = LoadU16(b, 14);
  const bool special = LoadU16(b, 12) == 0xFFFF;
  const std::uint8_t kind = static_cast<std::uint8_t>(b[6]);
  const double number = special ? 0 : LoadF64(b, 6);
  // A zero counts as a missing result only when option bit 0x0002 is set too; a zero without the
  // bit is written as an ordinary number.
  if ((options & 0x0002) && !special && number == 0) {
    if (tracker_.InWorksheet())
      sheets_[static_cast<std::size_t>(tracker_.SheetIndex())].Uncached.emplace_back(row, column);
  } else if (special && kind == 0x00) {
    // The text itself comes in a later STRING record, so the position and format are remembered
    // until then.
    pendingFormula_ = PendingString{row, column, xf};
  } else if (special && kind == 0x01) {
    Put(row, column, ContentText{b[8] ? "1" : "0", nullptr}, XfStrike(xf));
  } else if (special && kind == 0x02) {
    Put(row, column, ContentText{std::string(PtgDecoder::ErrorText(static_cast<std::uint8_t>(b[8]))), nullptr},
        XfStrike(xf));
  } else if (!special) {
    Put(row, column, ContentText{NumberText(number), nullptr}, XfStrike(xf));
  }
  if (readFormulas_ && tracker_.InWorksheet()) {
    const std::size_t cce = LoadU16(b, 20);
    // The tokens take cce bytes from offset 22 and whatever follows them is kept as Extra. The
    // saved result was already stored above, so it stays in the sheet even when this throws and
    // the caller carries on.
    if (22 + cce > b.size()) throw XlsRecordException("FORMULA tokens pass the end of the record");
    formulas_.push_back(
        {tracker_.SheetIndex(), row, column, std::string(b.substr(22, cce)), std::string(b.substr(22 + cce))});
  }
}

void CellCollector::OnLabelSst(const BiffRecord& record) {
  NeedBody(record, 10);
  const std::uint32_t index = LoadU32(record.Body, 6);
  // Checked before the worksheet test, so an index outside the table, or a cell ahead of the
  // table, fails the whole read wherever it occurs. The sheet name is looked up only for the
  // message.
  if (!sstSeen_ || index >= sst_.Size()) {
    const int s = tracker_.SheetIndex();
    const std::string name =
        s >= 0 && s < static_cast<int>(sheetNames_.size()) ? sheetNames_[static_cast<std::size_t>(s)] : std::string();
    throw CorruptWorkbookException::MissingSharedString(path_, name);
  }
  if (!tracker_.InWorksheet()) return;
  const XlsString& s = sst_.At(index);
  if (s.Text.empty()) return;
  const bool whole = XfStrike(LoadU16(record.Body, 4));
  // Plain text in an unstruck cell, with no runs, skips RichStrike and so the counting of its
  // UTF-16 length.
  std::optional<std::string> strike = (s.Runs.empty() && !whole) ? std::nullopt : RichStrike(s, whole);
  // A short text is copied into the cell straight from the table.
  ContentText content;
  if (s.Text.size() <= Core::Model::Cell::InlineCapacity)
    content.Borrowed = s.Text;
  else
    content.Shared = sst_.SharedText(index);
  Put(LoadU16(record.Body, 0), LoadU16(record.Body, 2), std::move(content), std::move(strike));
}

// Finds the id of a drawing object so that the TXO after it can be filed under that id. Sheet
// objects and objects inside an embedded chart are kept apart, as each level has its own pending
// slot. The earlier id is cleared first, so an object without a readable id cannot leave its text
// to the one before.
void CellCollector::OnObj(const BiffRecord& record) {
  const bool sheetLevel = tracker_.AtSheetTopLevel();
  const bool chartLevel = tracker_.AtEmbeddedChartTopLevel();
  if (!sheetLevel && !chartLevel) return;
  (sheetLevel ? pendingObject_.reset() : pendingChartObject_.reset());
  const std::string_view b = record.Body;
  // Walks the subrecords, each a type word, a size word and its data. The step is at least 4
  // bytes, so the loop ends even when every size is 0.
  for (std::size_t p = 0; p + 4 <= b.size();) {
    const std::uint16_t ft = LoadU16(b, p), cb = LoadU16(b, p + 2);
    if (ft == 0x0015 && p + 8 <= b.size()) {
      const int id = LoadU16(b, p + 6);
      if (sheetLevel) {
        pendingObject_ = std::make_pair(tracker_.SheetIndex(), id);
      } else {
        pendingChartObject_ = std::make_tuple(tracker_.SheetIndex(), tracker_.EmbeddedChartIndex(), id);
      }
      return;
    }
    if (ft == 0x0000) return;
    p += 4 + cb;
  }
}

// Reads the text of the object announced by the last OBJ at the same level; without one the record
// is ignored. The body gives the character count and the size of the run data, the characters open
// the next fragment after a flag byte, and the font runs sit in the fragment after that.
void CellCollector::OnTxo(const BiffRecord& record) {
  const bool sheetLevel = tracker_.AtSheetTopLevel() && pendingObject_;
  const bool chartLevel = tracker_.AtEmbeddedChartTopLevel() && pendingChartObject_;
  if (!sheetLevel && !chartLevel) return;
  BiffFragments in(record);
  in.Skip(10);
  const std::uint16_t count = in.U16();
  const std::uint16_t runBytes = in.U16();
  std::u16string units;
  if (count > 0 && in.NextFragment()) {
    const std::uint8_t flags = in.U8();
    in.AppendCharacters(units, count, (flags & 0x01) != 0);
  }
  std::vector<FontRun> runs;
  if (runBytes >= 8 && in.NextFragment()) {
    // Each run takes 8 bytes, of which the last 4 are not used, so 16 run bytes mean two runs. The
    // second test stops at the end of the fragment when the stated size is larger than the data.
    for (std::size_t i = 0; i < runBytes / 8u && in.LeftInFragment() >= 8; ++i) {
      FontRun run;
      run.Position = in.U16();
      run.Font = in.U16();
      in.Skip(4);
      runs.push_back(run);
    }
  }
  std::string text = Core::Text::FromUtf16(units);
  std::optional<std::string> strike = TxoStrike(runs, text);
  if (sheetLevel) {
    // Filed by sheet and object id; a later text for the same id replaces the earlier one.
    // Clearing the pending id means one object receives at most one text.
    sheetTexts_[*pendingObject_] = {std::move(text), std::move(strike)};
    pendingObject_.reset();
  } else {
    chartTexts_[*pendingChartObject_] = {std::move(text), std::move(strike)};
    pendingChartObject_.reset();
  }
}

void CellCollector::OnHyperlink(const BiffRecord& record) {
  if (!tracker_.InWorksheet()) return;
  XlsHyperlink h = XlsHyperlink::Parse(record.Body);
  std::string link = h.Link();
  // A range that reaches past the last column is cut to column 255, while one that starts beyond
  // it is dropped below.
  h.Range.LastColumn = std::min(h.Range.LastColumn, kColumns - 1);
  if (!link.empty() && h.Range.FirstColumn < kColumns)
    links_.push_back({std::move(link), tracker_.SheetIndex(), h.Range});
}

// Dispatches one record and returns false whenever it returns; errors leave as exceptions. It
// works on a copy of the record because the old formula id is rewritten before the handler sees
// it.
bool CellCollector::ProcessRecord(const BiffRecord& input) {
  BiffRecord record = input;
  if (record.Sid == Sid::OldFormula) {
    // A FORMULA under the id of earlier versions: read as one when it reads.
    record.Sid = Sid::Formula;
    try {
      OnFormula(record);
    } catch (const XlsRecordException&) {
    }
    return false;
  }
  const std::string_view b = record.Body;
  switch (record.Sid) {
    case Sid::Formula:
      OnFormula(record);
      break;
    case Sid::Eof:
      tracker_.OnEof();
      break;
    case Sid::Note:
      if (tracker_.AtSheetTopLevel()) {
        NeedBody(record, 8);
        // The note carries only its cell and an object id. Its text is in sheetTexts_ under the
        // same sheet and id.
        if (LoadU16(b, 2) < kColumns)
          notes_.push_back({tracker_.SheetIndex(), LoadU16(b, 0), LoadU16(b, 2), LoadU16(b, 6)});
      }
      break;
    case Sid::DateMode:
      NeedBody(record, 2);
      date1904_ = LoadU16(b, 0) == 1;
      break;
    case Sid::FilePass:
      // The password record stops the read at once, before anything after it is taken for plain
      // data.
      throw EncryptedWorkbookException(path_);
    case Sid::Font:
    case Sid::RepairedFont:
      // The placeholder lets font numbers index the vector directly: the fifth FONT record lands
      // at 5.
      if (fontStrikes_.size() == 4) fontStrikes_.push_back(false);  // BIFF8 has no font index 4
      // A repaired font still takes its place, as an unstruck one, since leaving it out would
      // shift the number of every font after it.
      fontStrikes_.push_back(record.Sid == Sid::Font && b.size() >= 4 && (LoadU16(b, 2) & 0x0008) != 0);
      break;
    case Sid::Obj:
      OnObj(record);
      break;
    case Sid::RepairedObj:
      // The object's id is not read here, so the pending one is dropped; otherwise the next text
      // would go to the previous object.
      if (tracker_.AtSheetTopLevel()) pendingObject_.reset();
      if (tracker_.AtEmbeddedChartTopLevel()) pendingChartObject_.reset();
      break;
    case Sid::WsBool:
      tracker_.OnWsBool(b);
      break;
    case Sid::BoundSheet: {
      BiffFragments in(record);
      // The 6 bytes before the name are not needed: sheets are matched by the order of these
      // records.
      in.Skip(6);
      sheetNames_.push_back(in.ShortUnicodeString());
      break;
    }
    case Sid::MulRk: {
      NeedBody(record, 6);
      const int row = LoadU16(b, 0), first = LoadU16(b, 2);
      // The body is a 4-byte head, 6 bytes per cell (format, then value) and a closing 2-byte
      // word. A body of 24 bytes holds (24 - 6) / 6 = 3 cells, at offsets 4, 10 and 16.
      const std::size_t n = (b.size() - 6) / 6;
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = 4 + 6 * i;
        Put(row, first + static_cast<int>(i), ContentText{NumberText(RkValue(LoadU32(b, at + 2))), nullptr},
            XfStrike(LoadU16(b, at)));
      }
      break;
    }
    case Sid::Xf:
      NeedBody(record, 2);
      // Cell formats are numbered by the order of their records, so each one must be pushed,
      // struck or not.
      xfFonts_.push_back(LoadU16(b, 0));
      break;
    case Sid::Sst:
      sst_ = XlsSharedStrings::Read(record);
      sstSeen_ = true;
      break;
    case Sid::LabelSst:
      OnLabelSst(record);
      break;
    case Sid::Txo:
      OnTxo(record);
      break;
    case Sid::HLink:
      OnHyperlink(record);
      break;
    case Sid::Number:
      NeedBody(record, 14);
      Put(LoadU16(b, 0), LoadU16(b, 2), ContentText{NumberText(LoadF64(b, 6)), nullptr}, XfStrike(LoadU16(b, 4)));
      break;
    case Sid::Label: {
      NeedBody(record, 6);
      // The copy keeps the continuations and only its body is moved past the 6-byte cell head, so
      // a string that runs on into them can still be read.
      BiffRecord rest = record;
      rest.Body = b.substr(6);
      BiffFragments in(rest);
      Put(LoadU16(b, 0), LoadU16(b, 2), ContentText{in.UnicodeString(), nullptr}, XfStrike(LoadU16(b, 4)));
      break;
    }
    case Sid::BoolErr: {
      NeedBody(record, 8);
      const std::uint8_t value = static_cast<std::uint8_t>(b[6]);
      // Byte 7 tells the two uses apart: nonzero makes byte 6 an error code, zero makes it a
      // boolean.
      std::string text = b[7] ? std::string(PtgDecoder::ErrorText(value)) : (value ? "1" : "0");
      Put(LoadU16(b, 0), LoadU16(b, 2), ContentText{std::move(text), nullptr}, XfStrike(LoadU16(b, 4)));
      break;
    }
    case Sid::String:
      if (pendingFormula_) {
        const PendingString f = *pendingFormula_;
        // Cleared before the text is read, so a second STRING record cannot overwrite the cell.
        pendingFormula_.reset();
        BiffFragments in(record);
        Put(f.Row, f.Column, ContentText{in.UnicodeString(), nullptr}, XfStrike(f.Xf));
      }
      break;
    case Sid::Array:
    case Sid::ShrFmla:
      if (readFormulas_ && tracker_.InWorksheet()) {
        const std::string body = record.Joined();
        // Offset of the token size. Both kinds begin with the same 6-byte range, but the tokens of
        // an ARRAY start at 14 and those of a SHRFMLA at 10. The joined body is used because
        // tokens may run into continuations.
        const std::size_t head = record.Sid == Sid::Array ? 12 : 8;
        if (body.size() < head + 2) throw XlsRecordException("ARRAY or SHRFMLA record is too short");
        const std::size_t cce = LoadU16(body, head);
        if (head + 2 + cce > body.size()) throw XlsRecordException("formula tokens pass the end of the record");
        KeptRange k{tracker_.SheetIndex(),
                    {LoadU16(body, 0), LoadU16(body, 2), static_cast<unsigned char>(body[4]),
                     static_cast<unsigned char>(body[5])},
                    body.substr(head + 2, cce),
                    body.substr(head + 2 + cce),
                    std::nullopt};
        (record.Sid == Sid::Array ? arrays_ : shared_).push_back(std::move(k));
      }
      break;
    case Sid::Table:
      if (readFormulas_ && tracker_.InWorksheet()) {
        // The range takes 6 bytes, the flags are at 6, and the row and column words of the two
        // input cells fill 8 to 15.
        NeedBody(record, 16);
        tables_.push_back(
            {tracker_.SheetIndex(),
             {LoadU16(b, 0), LoadU16(b, 2), static_cast<unsigned char>(b[4]), static_cast<unsigned char>(b[5])},
             static_cast<std::uint8_t>(b[6]),
             LoadU16(b, 8),
             LoadU16(b, 10),
             LoadU16(b, 12),
             LoadU16(b, 14)});
      }
      break;
    case Sid::Rk:
      NeedBody(record, 10);
      Put(LoadU16(b, 0), LoadU16(b, 2), ContentText{NumberText(RkValue(LoadU32(b, 6))), nullptr},
          XfStrike(LoadU16(b, 4)));
      break;
    case Sid::HLinkTooltip:
      if (tracker_.InWorksheet()) {
        // A record that yields no tooltip is passed over without an error. The columns are cut and
        // dropped by the same rule as for hyperlinks.
        if (auto tip = XlsTooltip::Parse(record.Serialized())) {
          tip->Range.LastColumn = std::min(tip->Range.LastColumn, kColumns - 1);
          if (tip->Range.FirstColumn < kColumns)
            tooltips_.push_back({std::move(tip->Text), tracker_.SheetIndex(), tip->Range});
        }
      }
      break;
    case Sid::Bof:
      OnBof(record);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace Ruvex::Excel::Xls
