/*
 * Formats a record's name for error messages and copies its bytes out of the stream views into
 * owned strings.
 */
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

#include <cstdio>

namespace Ruvex::Excel::Xls {

std::string XlsRecordException::RecordName(std::string_view stream, std::uint16_t sid, std::size_t offset) {
  char id[8];
  std::snprintf(id, sizeof id, "%04X", sid);
  return std::string(stream) + ": 0x" + id + " @ " + std::to_string(offset);
}

std::string BiffRecord::Serialized() const {
  std::string out;
  out.reserve(Body.size() + 4);
  out.push_back(static_cast<char>(Sid & 0xFF));
  out.push_back(static_cast<char>(Sid >> 8));
  // Length goes low byte first, like the id: a body of 300 bytes (0x012C) is written as 2C 01.
  // Only 16 bits are stored, so larger sizes would not survive.
  out.push_back(static_cast<char>(Body.size() & 0xFF));
  out.push_back(static_cast<char>((Body.size() >> 8) & 0xFF));
  out.append(Body);
  return out;
}

std::string BiffRecord::Joined() const {
  std::size_t n = Body.size();
  for (std::string_view c : Continues) n += c.size();
  std::string out;
  out.reserve(n);
  out.append(Body);
  for (std::string_view c : Continues) out.append(c);
  return out;
}

}  // namespace Ruvex::Excel::Xls
