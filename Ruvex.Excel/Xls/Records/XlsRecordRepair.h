#pragma once
// A second chance for workbooks that some writers damage: FONT, OBJ and
// INTERFACEHDR records whose bodies do not read as their type get ids that no
// reader knows, so that they arrive as unknown records (a font without strike,
// an object without text) and the rest of the workbook reads.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel::Xls {

class XlsRecordRepair {
 public:
  // The failure, or the failure it wraps (one level), is a record failure.
  static bool IsRecordFailure(std::exception_ptr failure) noexcept;
  // Renames the unreadable FONT, OBJ and INTERFACEHDR records of a whole
  // workbook stream in place; the number renamed.
  static int Repair(std::string& stream);
  // Whether the `length` bytes at `offset` (header included) read as the one
  // record they hold, with no byte left over.
  static bool CanConstruct(std::string_view stream, std::size_t offset, std::size_t length);
  // The same for a body of a given id; ids other than the three always read.
  static bool IsReadable(std::uint16_t sid, std::string_view body) noexcept;
  // The body a copy of the workbook writes for an unreadable FONT or
  // INTERFACEHDR, so that the copy holds what the reader took it for: a
  // font keeps its fixed fields as far as they go (those of a 10-point
  // regular font beyond), loses its strikeout, and takes the name of
  // `nameFrom` (a FONT body that reads; "Arial" when none is given); an
  // INTERFACEHDR keeps its code page as far as it goes. None for a body that
  // reads, and for an OBJ, which has no such form.
  static std::optional<std::string> SoundBody(std::uint16_t sid, std::string_view body,
                                              std::optional<std::string_view> nameFrom);
};

}  // namespace Ruvex::Excel::Xls
