#include "Ruvex.Excel/Xls/Writing/XlsBook.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "Ruvex.Excel/Formats/CompoundFileWriter.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Charts/XlsChartLayout.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"
#include "Ruvex.Excel/Xls/Records/XlsBiffVersion.h"
#include "Ruvex.Excel/Xls/Records/XlsRecordRepair.h"
#include "Ruvex.Excel/Xls/Writing/XlsRecordWriter.h"

namespace Ruvex::Excel::Xls {

using Formats::LoadU16;
using Formats::LoadU32;

constexpr std::uint16_t kBiff8 = 0x0600;

struct XlsBook::Sheet {
  XlsSubstream Stream;
  std::size_t Offset = 0;  // where it started in the stream read
  std::unique_ptr<XlsCellTable> Cells;
};

namespace {

// Reads one substream starting at `pos` (a BOF) up to its closing EOF and
// gives the position after it, walking the records as the reader does. The
// records are counted first, so that the list is allocated once: a large
// sheet holds a million records or more. A stream that ends inside the
// substream (its last EOF missing, or cut inside a header) is read as the
// reader reads it, and every substream still open gets its EOF; a record that
// passes the end of the stream fails, as it fails the reader.
std::size_t ReadSubstream(std::string_view stream, std::string_view name, std::size_t pos, XlsSubstream& out) {
  std::size_t count = 0, end = pos;
  int open = 0;
  for (int depth = 0;;) {
    if (stream.size() - end < 4) {
      open = depth;
      break;
    }
    const std::uint16_t sid = LoadU16(stream, end), length = LoadU16(stream, end + 2);
    if (stream.size() - end - 4 < length)
      throw XlsRecordException("workbook stream: record passes the end",
                               XlsRecordException::RecordName(name, sid, end));
    if (depth == 0 && sid != Sid::Bof)
      throw XlsRecordException("workbook stream: substream without BOF",
                               XlsRecordException::RecordName(name, sid, end));
    end += 4 + length;
    ++count;
    if (sid == Sid::Bof) ++depth;
    if (sid == Sid::Eof && --depth == 0) break;
  }
  out.Records.reserve(count + static_cast<std::size_t>(open));
  for (; pos + 4 <= end; pos += 4 + LoadU16(stream, pos + 2))
    out.Records.push_back({LoadU16(stream, pos), std::string(stream.substr(pos + 4, LoadU16(stream, pos + 2)))});
  for (; open > 0; --open) out.Records.push_back({Sid::Eof, ""});
  return end;
}

bool StartsBof(std::string_view stream, std::size_t pos) {
  return stream.size() - pos >= 4 && LoadU16(stream, pos) == Sid::Bof;
}

// The next BOF from `pos` on as the reader walks the records; the end of the
// stream when the walk meets a header that cannot be one (the reader stops
// there: what follows is padding).
std::size_t NextBof(std::string_view stream, std::size_t pos) {
  while (stream.size() - pos >= 4) {
    if (LoadU16(stream, pos) == Sid::Bof) return pos;
    const std::size_t length = LoadU16(stream, pos + 2);
    if (length > MaxRecordBody || length > stream.size() - pos - 4) break;
    pos += 4 + length;
  }
  return stream.size();
}

// What the reader repairs, or takes for what it is not, is written as it
// read it, so that the copy opens where the source needed the reader's
// leniency: FONT and INTERFACEHDR records that do not read (the globals),
// and BOF records that give another version than BIFF8's (the reader took
// the book for BIFF8, so the copy says so).
void RepairRecords(std::vector<XlsRawRecord>& records, const std::optional<std::string>& font0) {
  for (XlsRawRecord& r : records) {
    if (r.Sid == Sid::Bof && r.Body.size() >= 2 && LoadU16(r.Body, 0) != kBiff8)
      Formats::StoreLE<std::uint16_t>(r.Body, 0, kBiff8);
    if (r.Sid == Sid::Font || r.Sid == Sid::InterfaceHdr)
      if (auto sound = XlsRecordRepair::SoundBody(r.Sid, r.Body, font0)) r.Body = std::move(*sound);
  }
}

// The first FONT when it reads: a repaired font takes its name.
std::optional<std::string> FirstFont(const std::vector<XlsRawRecord>& globals) {
  for (const XlsRawRecord& r : globals)
    if (r.Sid == Sid::Font) return XlsRecordRepair::IsReadable(r.Sid, r.Body) ? std::optional(r.Body) : std::nullopt;
  return std::nullopt;
}

}  // namespace

XlsBook::XlsBook(XlsBook&&) noexcept = default;
XlsBook& XlsBook::operator=(XlsBook&&) noexcept = default;
XlsBook::~XlsBook() = default;

XlsBook XlsBook::Read(const Formats::CompoundFile& file) {
  XlsBook book;
  book.root_ = Formats::CfbNode::FromFile(file);
  Formats::CfbNode* node = book.root_.Find("Workbook");
  if (!node || node->IsStorage) node = book.root_.Find("Book");
  if (!node || node->IsStorage) throw XlsRecordException("the file holds no workbook stream");
  book.streamName_ = node->Name;
  const std::string stream = std::move(node->Data);
  book.root_.Remove(book.streamName_);

  if (XlsBiffVersion::IsBiff5Stream(stream)) throw XlsBiff5Exception("workbook stream: BIFF5");
  if (stream.size() < 4) throw XlsRecordException("workbook stream: no BOF", book.streamName_);

  std::size_t pos = ReadSubstream(stream, book.streamName_, 0, book.globals_);
  const std::optional<std::string> font0 = FirstFont(book.globals_.Records);
  RepairRecords(book.globals_.Records, font0);
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < book.globals_.Records.size(); ++i) {
    const XlsRawRecord& r = book.globals_.Records[i];
    if (r.Sid != Sid::BoundSheet) continue;
    if (r.Body.size() < 8) throw XlsRecordException("BOUNDSHEET record too short", book.streamName_ + ": BOUNDSHEET");
    BiffFragments f(r.Body);
    f.Skip(6);
    book.boundSheets_.push_back(i);
    book.names_.push_back(f.ShortUnicodeString());
    offsets.push_back(LoadU32(r.Body, 0));
  }
  std::vector<std::size_t> starts = offsets;
  std::sort(starts.begin(), starts.end());
  // Whatever follows an EOF up to the next substream (or the end) is that
  // substream's trailer: the next substream is where a BOUNDSHEET says one
  // starts, or where the reader's walk meets a BOF before that.
  auto trailerEnd = [&](std::size_t from) {
    if (StartsBof(stream, from)) return from;
    auto next = std::upper_bound(starts.begin(), starts.end(), from);
    const std::size_t listed = next == starts.end() ? stream.size() : std::min<std::size_t>(*next, stream.size());
    return std::min(listed, NextBof(stream, from));
  };
  std::size_t end = trailerEnd(pos);
  book.globals_.Trailer = stream.substr(pos, end - pos);
  pos = end;
  while (pos < stream.size()) {
    if (!StartsBof(stream, pos)) {
      const std::uint16_t sid = stream.size() - pos >= 2 ? LoadU16(stream, pos) : 0;
      throw XlsRecordException("workbook stream: bytes outside every substream",
                               XlsRecordException::RecordName(book.streamName_, sid, pos));
    }
    auto sheet = std::make_unique<Sheet>();
    sheet->Offset = pos;
    pos = ReadSubstream(stream, book.streamName_, pos, sheet->Stream);
    RepairRecords(sheet->Stream.Records, font0);
    end = trailerEnd(pos);
    sheet->Stream.Trailer = stream.substr(pos, end - pos);
    pos = end;
    book.substreams_.push_back(std::move(sheet));
  }
  // Sheets by their BOUNDSHEET positions; when those point elsewhere (some
  // writers leave them 0), by order, as readers take them.
  for (std::size_t offset : offsets) {
    auto it = std::find_if(book.substreams_.begin(), book.substreams_.end(),
                           [&](const auto& s) { return s->Offset == offset; });
    if (it == book.substreams_.end()) break;
    book.sheets_.push_back(static_cast<std::size_t>(it - book.substreams_.begin()));
  }
  if (book.sheets_.size() != offsets.size()) {
    if (book.substreams_.size() < offsets.size())
      throw XlsRecordException("fewer substreams than BOUNDSHEET records", book.streamName_ + ": BOUNDSHEET");
    book.sheets_.clear();
    for (std::size_t i = 0; i < offsets.size(); ++i) book.sheets_.push_back(i);
  }
  return book;
}

void XlsBook::InsertGlobal(std::size_t at, XlsRawRecord record) {
  if (at > globals_.Records.size()) throw std::out_of_range("at");
  globals_.Records.insert(globals_.Records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
  for (std::size_t& b : boundSheets_)
    if (b >= at) ++b;
}

void XlsBook::RemoveGlobal(std::size_t at) {
  if (at >= globals_.Records.size()) throw std::out_of_range("at");
  if (std::find(boundSheets_.begin(), boundSheets_.end(), at) != boundSheets_.end())
    throw std::invalid_argument("at");  // a sheet's BOUNDSHEET stays
  globals_.Records.erase(globals_.Records.begin() + static_cast<std::ptrdiff_t>(at));
  for (std::size_t& b : boundSheets_)
    if (b > at) --b;
}

const std::string& XlsBook::SheetName(std::size_t sheet) const { return names_.at(sheet); }

std::optional<std::size_t> XlsBook::SheetIndex(const std::string& name) const {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) return std::nullopt;
  return static_cast<std::size_t>(it - names_.begin());
}

std::string& XlsBook::BoundSheet(std::size_t sheet) { return globals_.Records[boundSheets_.at(sheet)].Body; }

std::vector<XlsRawRecord>& XlsBook::SheetRecords(std::size_t sheet) {
  return substreams_[sheets_.at(sheet)]->Stream.Records;
}

void XlsBook::InsertSheetRecord(std::size_t sheet, std::size_t at, XlsRawRecord record) {
  Sheet& s = *substreams_[sheets_.at(sheet)];
  if (at > s.Stream.Records.size()) throw std::out_of_range("at");
  if (s.Cells) s.Cells->RecordInserted(at);
  s.Stream.Records.insert(s.Stream.Records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
}

void XlsBook::RemoveSheetRecord(std::size_t sheet, std::size_t at) {
  Sheet& s = *substreams_[sheets_.at(sheet)];
  if (at >= s.Stream.Records.size()) throw std::out_of_range("at");
  if (s.Cells) s.Cells->RecordRemoved(at);
  s.Stream.Records.erase(s.Stream.Records.begin() + static_cast<std::ptrdiff_t>(at));
}

void XlsBook::ReplaceSheetRecords(std::size_t sheet, std::size_t first, std::size_t end,
                                  std::vector<XlsRawRecord> records) {
  Sheet& s = *substreams_[sheets_.at(sheet)];
  if (first > end || end > s.Stream.Records.size()) throw std::out_of_range("end");
  if (s.Cells) s.Cells->RangeReplaced(first, end, records.size());
  auto& own = s.Stream.Records;
  own.erase(own.begin() + static_cast<std::ptrdiff_t>(first), own.begin() + static_cast<std::ptrdiff_t>(end));
  own.insert(own.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(records.begin()),
             std::make_move_iterator(records.end()));
}

bool XlsBook::IsChartSheet(std::size_t sheet) const {
  const auto& records = substreams_[sheets_.at(sheet)]->Stream.Records;
  if (records.empty()) return false;
  return XlsChartLayout::IsChartBof(XlsChartRecord{records[0].Sid, records[0].Body});
}

XlsCellTable& XlsBook::Cells(std::size_t sheet) {
  Sheet& s = *substreams_[sheets_.at(sheet)];
  if (!s.Cells) s.Cells = std::make_unique<XlsCellTable>(s.Stream.Records);
  return *s.Cells;
}

std::string XlsBook::WriteStream() const {
  // Sized up front: the stream of a large book is tens of megabytes, and growing it would hold it twice.
  std::size_t size = globals_.Trailer.size();
  for (const XlsRawRecord& r : globals_.Records) size += 4 + r.Body.size();
  for (const auto& s : substreams_) {
    size += s->Stream.Trailer.size();
    for (const XlsRawRecord& r : s->Stream.Records) size += 4 + r.Body.size();
  }
  std::string out;
  for (const auto& s : substreams_)
    if (s->Cells) size += s->Cells->GrowthBound();
  out.reserve(size + size / 64 + 4096);  // and room for CONTINUE headers
  XlsRecordWriter writer(out);
  std::vector<std::size_t> boundSheetAt(boundSheets_.size());
  for (std::size_t i = 0; i < globals_.Records.size(); ++i) {
    const std::size_t at = writer.Append(globals_.Records[i].Sid, globals_.Records[i].Body);
    auto it = std::find(boundSheets_.begin(), boundSheets_.end(), i);
    if (it != boundSheets_.end()) boundSheetAt[static_cast<std::size_t>(it - boundSheets_.begin())] = at;
  }
  writer.AppendRaw(globals_.Trailer);
  std::vector<std::size_t> substreamAt(substreams_.size());
  for (std::size_t k = 0; k < substreams_.size(); ++k) {
    const Sheet& s = *substreams_[k];
    substreamAt[k] = writer.Position();
    if (s.Cells)
      s.Cells->WriteSheet(writer);
    else
      XlsCellTable::WriteAsRead(s.Stream.Records, writer);
    writer.AppendRaw(s.Stream.Trailer);
  }
  if (out.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("workbook stream larger than the format can address");
  for (std::size_t i = 0; i < sheets_.size(); ++i)
    writer.PatchU32(boundSheetAt[i] + 4, static_cast<std::uint32_t>(substreamAt[sheets_[i]]));
  return out;
}

std::string XlsBook::WriteFile() const {
  Formats::CfbNode root = root_;
  root.PutStream(streamName_, WriteStream());
  return Formats::CompoundFileWriter::Write(root);
}

}  // namespace Ruvex::Excel::Xls
