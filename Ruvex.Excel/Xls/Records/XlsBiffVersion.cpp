/*
 * Compares the first record's id and the first word of its body with a BIFF5 BOF; input too short
 * to tell counts as not BIFF5.
 */
#include "Ruvex.Excel/Xls/Records/XlsBiffVersion.h"

#include <algorithm>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

bool XlsBiffVersion::IsBiff5(std::uint16_t firstSid, std::string_view firstBody) noexcept {
  return firstSid == Sid::Bof && firstBody.size() >= 2 && Formats::LoadU16(firstBody, 0) == Biff5;
}

bool XlsBiffVersion::IsBiff5Stream(std::string_view stream) noexcept {
  if (stream.size() < 4) return false;
  const std::size_t length = Formats::LoadU16(stream, 2);
  // Capped, so a declared length past the end still leaves the bytes present to be checked.
  return IsBiff5(Formats::LoadU16(stream, 0), stream.substr(4, std::min(length, stream.size() - 4)));
}

}  // namespace Ruvex::Excel::Xls
