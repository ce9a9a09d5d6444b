#pragma once
// Which BIFF a legacy workbook stream holds, decided once from its first
// record for the reader and the painter alike: a BOF of version 0x0500 is
// BIFF5 (Excel 5.0/95), refused by both; every other stream is read as
// BIFF8, also when it is named "Book" or its BOF gives another version
// (some writers leave 0x0000 or 0x0400 there).

#include <cstdint>
#include <string_view>

namespace Ruvex::Excel::Xls {

class XlsBiffVersion {
 public:
  static constexpr std::uint16_t Biff5 = 0x0500;

  // Whether a stream whose first record is this one holds BIFF5.
  static bool IsBiff5(std::uint16_t firstSid, std::string_view firstBody) noexcept;
  // The same, from the stream's own bytes.
  static bool IsBiff5Stream(std::string_view stream) noexcept;
};

}  // namespace Ruvex::Excel::Xls
