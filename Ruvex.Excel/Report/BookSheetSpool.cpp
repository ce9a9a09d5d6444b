/*
 * Writes finished sheets to a temporary file with marks in place of format indexes and the run's
 * time, then replays them with the real values. Add appends a sheet's XML and, if it has links,
 * its relationships, and records the byte size of each. WriteAll relies on those sizes alone to
 * find where a part ends, since the file holds no separators. Formats are numbered locally while
 * spooling, and these numbers are exchanged for registry indexes during the replay.
 */
#include "Ruvex.Excel/Report/BookSheetSpool.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Ruvex.Excel/Report/NumberText.h"
#include "Ruvex.Excel/Report/ReportRow.h"

namespace Ruvex::Excel::Report {

namespace {

// Markup never holds these control characters, so they can stand for what
// is filled in later: a format (its 4-byte id follows) and the time.
constexpr char kFormatMark = '\x01';
constexpr char kTimeMark = '\x02';
constexpr std::size_t kFormatIdBytes = 4;
constexpr std::size_t kBookSheetChunk = 1 << 20;

}  // namespace

BookSheetSpool::BookSheetSpool(const std::string& folder) : file_(folder, "cannot write the report's sheet spool") {}

std::uint32_t BookSheetSpool::FormatId(const CellFormat& format) {
  // The id is the format's position in formats_: the first gets 0, the next new one 1, and a
  // repeat gets its earlier id back. Both containers must therefore grow together.
  const auto [it, added] = formatIds_.try_emplace(format.Identity(), static_cast<std::uint32_t>(formats_.size()));
  if (added) formats_.push_back(format);
  return it->second;
}

void BookSheetSpool::Add(const ReportSheet& sheet, const ReportCell* timeCell) {
  ReportSheet::CellWriters writers{[this](std::string& out, const CellFormat& format) {
                                     const std::uint32_t id = FormatId(format);
                                     char bytes[kFormatIdBytes];
                                     std::memcpy(bytes, &id, kFormatIdBytes);
                                     out += kFormatMark;
                                     out.append(bytes, kFormatIdBytes);
                                   },
                                   [timeCell](std::string& out, const ReportCell& cell) {
                                     // Cells are compared by address, so timeCell must point into
                                     // the very sheet being added, not into a copy.
                                     if (&cell == timeCell)
                                       out += kTimeMark;
                                     else
                                       AppendNumber(out, cell.Value());
                                   }};
  const std::uint64_t start = file_.Size();
  const auto append = [this](std::string_view chunk) { file_.Append(chunk); };
  const std::size_t links = sheet.WriteSheetXml(writers, false, append);
  // Sizes come from the file's growth: a start at 1000, 5000 after the sheet and 5300 after its
  // links record 4000 and 300.
  const std::uint64_t sheetBytes = file_.Size() - start;
  if (links > 0)
    ReportWorkbook::WriteLinkRelsXml([&](const auto& visit) { sheet.ForEachExternalTarget(visit); }, append);
  sizes_.push_back({sheetBytes, file_.Size() - start - sheetBytes});
}

const ReportCell& BookSheetSpool::HeaderTimeCell(const ReportSheet& sheet) {
  const ReportCell* time = nullptr;
  // Missing or negative frozen rows count as none, which ends in the exception for a header
  // without a time.
  const auto frozen = static_cast<std::size_t>(std::max(0, sheet.FrozenRows.value_or(0)));
  const std::size_t head = std::min(sheet.Rows.size(), frozen);
  for (std::size_t r = 0; r < head; ++r)
    for (const ReportCell& cell : sheet.Rows[r].Cells())
      if (cell.IsNumber()) {
        if (time) throw std::logic_error("a book sheet's header holds two numbers");
        time = &cell;
      }
  if (!time) throw std::logic_error("a book sheet's header holds no time");
  return *time;
}

void BookSheetSpool::WriteAll(ReportStyleRegistry& registry, LocalDateTime time,
                              const ReportWorkbook::SheetParts& parts) {
  std::string timeText;
  AppendNumber(timeText, ReportRow::ToOaSerial(time));
  std::size_t sheet = 0;
  bool links = false;  // in the sheet's relationships part
  bool open = false;
  std::uint64_t left = 0;  // bytes of the open part not yet read
  std::string out;
  std::string idBytes;  // of a format id cut by a chunk's end
  bool inId = false;
  const auto isMark = [](char c) { return c == kFormatMark || c == kTimeMark; };
  const auto flush = [&] {
    if (out.empty()) return;
    parts.Write(out);
    out.clear();
  };
  // Chunks are cut without regard to parts or marks, so open, left, inId and idBytes carry the
  // position from one chunk to the next.
  file_.ForEachChunk([&](std::string_view chunk) {
    while (!chunk.empty()) {
      if (!open) {
        if (sheet >= sizes_.size()) throw std::logic_error("the report's sheet spool holds more than its sheets");
        parts.Begin(sheet, links);
        left = links ? sizes_[sheet].Links : sizes_[sheet].Sheet;
        open = true;
      }
      // Takes no more than the open part still has; the rest of the chunk belongs to the parts
      // after it.
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
      std::string_view piece = chunk.substr(0, n);
      chunk.remove_prefix(n);
      left -= n;
      while (!piece.empty()) {
        // Id bytes are taken by count before any search for marks, because they may themselves
        // equal a mark character. If a chunk ends after three of the four bytes, the next one
        // supplies the last.
        if (inId) {
          const std::size_t take = std::min(kFormatIdBytes - idBytes.size(), piece.size());
          idBytes.append(piece.substr(0, take));
          piece.remove_prefix(take);
          if (idBytes.size() < kFormatIdBytes) break;
          std::uint32_t id;
          std::memcpy(&id, idBytes.data(), kFormatIdBytes);
          // An id beyond the recorded formats makes at() throw std::out_of_range.
          AppendInteger(out, registry.Index(formats_.at(id)));
          idBytes.clear();
          inId = false;
          continue;
        }
        const auto mark = std::find_if(piece.begin(), piece.end(), isMark);
        const auto plain = static_cast<std::size_t>(mark - piece.begin());
        out.append(piece.substr(0, plain));
        if (mark == piece.end()) break;
        if (*mark == kTimeMark)
          out += timeText;
        else
          inId = true;
        piece.remove_prefix(plain + 1);
      }
      // Long parts are handed over in pieces of about 1 MiB, so the text held in memory stays
      // bounded.
      if (out.size() >= kBookSheetChunk) flush();
      if (left > 0) continue;
      if (inId) throw std::logic_error("the report's sheet spool ends inside a mark");
      // What is left must go out before End, or it would land in the next part.
      flush();
      parts.End();
      open = false;
      // The next part: this sheet's links, or the next sheet.
      if (!links && sizes_[sheet].Links > 0) {
        links = true;
      } else {
        links = false;
        ++sheet;
      }
    }
  });
  // Also catches a file that ran out before the last recorded sheet was replayed.
  if (open || sheet != sizes_.size()) throw std::logic_error("the report's sheet spool ends inside a sheet");
}

}  // namespace Ruvex::Excel::Report
