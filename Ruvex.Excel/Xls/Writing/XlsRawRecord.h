#pragma once
// One record of a legacy workbook stream kept as it was read: its id and its
// body. CONTINUE records stay records of their own, so that an unchanged
// stream is written back byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

struct XlsRawRecord {
  std::uint16_t Sid = 0;
  std::string Body;
  friend bool operator==(const XlsRawRecord&, const XlsRawRecord&) = default;
};

// The records of one substream (BOF to its EOF, nested substreams included)
// and whatever bytes followed its EOF before the next substream (padding).
struct XlsSubstream {
  std::vector<XlsRawRecord> Records;
  std::string Trailer;
};

// Calls f(index) for each record of a substream's own level: not its BOF
// and EOF, nor the records of substreams nested in it (embedded charts).
template <class F>
void ForEachOwnRecord(const std::vector<XlsRawRecord>& records, F f) {
  int depth = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::uint16_t sid = records[i].Sid;
    if (sid == Sid::Bof) ++depth;
    if (depth == 1 && sid != Sid::Bof && sid != Sid::Eof) f(i);
    if (sid == Sid::Eof && depth > 0) --depth;
  }
}

}  // namespace Ruvex::Excel::Xls
