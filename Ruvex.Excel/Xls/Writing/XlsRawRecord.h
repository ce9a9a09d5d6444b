#pragma once
// One record of a legacy workbook stream kept as it was read: its id and its
// body. CONTINUE records stay records of their own, so that an unchanged
// stream is written back byte for byte.

#include <cstdint>
#include <string>
#include <vector>

namespace Ruvex::Excel::Xls {

struct XlsRawRecord {
  std::uint16_t Sid = 0;
  std::string Body;
};

// The records of one substream (BOF to its EOF, nested substreams included)
// and whatever bytes followed its EOF before the next substream (padding).
struct XlsSubstream {
  std::vector<XlsRawRecord> Records;
  std::string Trailer;
};

}  // namespace Ruvex::Excel::Xls
