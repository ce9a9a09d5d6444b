/*
 * Walks a BIFF stream header by header and hands out each kept record together with its
 * continuations. For each header Next() first asks Keep(), then updates the framing state through
 * Track(), and only then judges the length. Keep() therefore sees the state left by the records
 * before this one, and that order must hold.
 */
#include "Ruvex.Excel/Xls/Records/BiffRecordReader.h"

#include <string>

#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Xls {

using Formats::LoadU16;

BiffRecordReader::BiffRecordReader(std::string_view stream, Filter filter)
    : stream_(stream), filter_(std::move(filter)) {}

bool BiffRecordReader::Keep(std::uint16_t sid, std::size_t length) {
  if (!filter_) return true;
  // seen_ does not yet count the record being judged: 0 means the first record, 1 the one after
  // it.
  if (seen_ == 0) return true;
  if (seen_ == 1 && lastSid_ == Sid::Bof) return true;
  if (seen_ == 2 && lastKept_ && lastSid_ == Sid::WriteProt) return true;
  if (afterTopLevelEof_) return true;
  // A broken length is kept, so that it is reported as it would be unfiltered.
  if (length > MaxRecordBody || length > stream_.size() - pos_ - 4) return true;
  return filter_(sid);
}

void BiffRecordReader::Track(std::uint16_t sid) {
  afterTopLevelEof_ = false;
  if (sid == Sid::Bof) {
    ++depth_;
  } else if (sid == Sid::Eof) {
    --depth_;
    if (depth_ <= 0) afterTopLevelEof_ = true;
  }
}

bool BiffRecordReader::Next(BiffRecord& record) {
  while (!ended_ && stream_.size() - pos_ >= 4) {
    const std::uint16_t sid = LoadU16(stream_, pos_);
    const std::size_t length = LoadU16(stream_, pos_ + 2);
    // Between or after top-level substreams: what follows an EOF there is
    // passed on, but a record that cannot be one is sector padding.
    const bool outside = seen_ > 0 && depth_ <= 0;
    // Must come after outside is computed and before the counters change, since both look at the
    // preceding records.
    const bool keep = Keep(sid, length);
    ++seen_;
    lastSid_ = sid;
    lastKept_ = keep;
    Track(sid);
    if (outside && (length > MaxRecordBody || length > stream_.size() - pos_ - 4)) {
      ended_ = true;
      break;
    }
    if (length > MaxRecordBody) {
      throw XlsRecordException("record " + std::to_string(sid) + " at offset " + std::to_string(pos_) +
                               " declares a body longer than a record may have");
    }
    if (length > stream_.size() - pos_ - 4) {
      throw XlsRecordException("record at offset " + std::to_string(pos_) + " passes the end of the stream");
    }
    const std::size_t at = pos_;
    // Moving on before the test below lets a dropped record cost only its header. Its CONTINUE
    // records then come up as headers of their own and are passed over there.
    pos_ += 4 + length;
    if (!keep || sid == Sid::Continue) continue;  // an orphan CONTINUE is no record of its own
    record.Sid = sid;
    record.Offset = at;
    record.Body = stream_.substr(at + 4, length);
    // The record's Continues span points into this vector, so it is good only until Next() gathers
    // another record; Body is not affected.
    continues_.clear();
    while (stream_.size() - pos_ >= 4 && LoadU16(stream_, pos_) == Sid::Continue) {
      const std::size_t n = LoadU16(stream_, pos_ + 2);
      if (n > MaxRecordBody || n > stream_.size() - pos_ - 4) {
        throw XlsRecordException("CONTINUE record at offset " + std::to_string(pos_) + " passes the end of the stream");
      }
      continues_.push_back(stream_.substr(pos_ + 4, n));
      pos_ += 4 + n;
      // Continuations count as seen too, so they shift the first-record rules in Keep() and show
      // in RecordsSeen().
      ++seen_;
      lastSid_ = Sid::Continue;
    }
    record.Continues = continues_;
    return true;
  }
  return false;
}

}  // namespace Ruvex::Excel::Xls
