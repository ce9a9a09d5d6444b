#pragma once
// Reads the records of a BIFF8 workbook stream held in memory. CONTINUE
// records are not handed out on their own: they travel with the record they
// continue. An optional filter drops records by id before anything of them is
// read, so that the substreams a caller does not want cost only a header each;
// the records the stream's framing needs (its first records, the one after a
// top-level EOF, a record whose length is broken) are always kept.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

class BiffRecordReader {
 public:
  // Gets the id of a record that no framing rule keeps; true keeps it.
  using Filter = std::function<bool(std::uint16_t sid)>;

  explicit BiffRecordReader(std::string_view stream, Filter filter = {});

  // The next record, or false at the end of the stream. A header whose length
  // passes the end of the stream, or a body longer than a record may be,
  // raises XlsRecordException. After the EOF that closes a top-level substream
  // only a BOF goes on: what follows anything else is padding.
  bool Next(BiffRecord& record);

  std::size_t RecordsSeen() const noexcept { return seen_; }

 private:
  bool Keep(std::uint16_t sid, std::size_t length);
  void Track(std::uint16_t sid);

  std::string_view stream_;
  Filter filter_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> continues_;
  // Framing state of the filter.
  std::size_t seen_ = 0;
  std::uint16_t lastSid_ = 0;
  bool lastKept_ = false;
  int depth_ = 0;
  bool afterTopLevelEof_ = false;
  bool ended_ = false;
};

}  // namespace Ruvex::Excel::Xls
