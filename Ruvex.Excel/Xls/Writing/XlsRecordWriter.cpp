/*
 * Frames bodies as BIFF8 records at the end of the caller's string, each piece behind a four-byte
 * header of id and length, low byte first.
 */
#include "Ruvex.Excel/Xls/Writing/XlsRecordWriter.h"

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

void XlsRecordWriter::Header(std::uint16_t sid, std::size_t length) {
  out_.push_back(static_cast<char>(sid & 0xFF));
  out_.push_back(static_cast<char>(sid >> 8));
  out_.push_back(static_cast<char>(length & 0xFF));
  out_.push_back(static_cast<char>(length >> 8));
}

std::size_t XlsRecordWriter::Append(std::uint16_t sid, std::string_view body) {
  const std::size_t at = out_.size();
  // An empty body still gets a header, with length 0. A body of 10,000 bytes puts 8,224 here and
  // 1,776 in one CONTINUE record.
  std::size_t first = std::min(body.size(), MaxRecordBody);
  Header(sid, first);
  out_.append(body.substr(0, first));
  for (std::size_t pos = first; pos < body.size(); pos += MaxRecordBody) {
    const std::size_t n = std::min(body.size() - pos, MaxRecordBody);
    Header(Sid::Continue, n);
    out_.append(body.substr(pos, n));
  }
  return at;
}

void XlsRecordWriter::PatchU32(std::size_t offset, std::uint32_t value) {
  // All four bytes must already be written; patching does not lengthen the stream.
  if (offset + 4 > out_.size()) throw std::out_of_range("offset");
  for (int i = 0; i < 4; ++i) out_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace Ruvex::Excel::Xls
