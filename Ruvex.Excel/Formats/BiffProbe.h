#pragma once
// The first records of a BIFF workbook stream: which record format it is and
// whether it is protected (FILEPASS), read without parsing the workbook.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Ruvex::Excel::Formats {

enum class BiffVersion { Unknown, Biff5, Biff8 };

// What the FILEPASS record says: XOR obfuscation (encryption type 0), RC4 of
// either kind (type 1, or a record too short to hold a type), or a type the
// format does not know, which no password opens.
enum class FilePassKind { None = 0, Xor = 1, Rc4 = 2, UnknownType = 3 };

struct FilePassRecord {
  FilePassKind Kind = FilePassKind::None;
  std::size_t Offset = 0;  // of the record's header in the stream
  std::size_t Length = 0;  // of its data, as the header says
  std::uint16_t Type = 0;  // the encryption type, when the record holds one
};

class BiffProbe {
 public:
  // The most of a stream that FindFilePass can look at.
  static constexpr std::size_t FilePassSearchBytes = 8 * (4 + 0xFFFF) + 6;

  // From the BOF record at the start of the stream.
  static BiffVersion Version(std::string_view stream) noexcept;
  // The FILEPASS record among the first 8 records of the workbook globals
  // (before the BOF of the next substream); Kind None when there is none.
  static FilePassRecord FindFilePass(std::string_view stream) noexcept;
};

}  // namespace Ruvex::Excel::Formats
