#pragma once
// The first records of a BIFF workbook stream: which record format it is and
// whether it is protected (FILEPASS), read without parsing the workbook.

#include <cstddef>
#include <string_view>

namespace Ruvex::Excel::Formats {

enum class BiffVersion { Unknown, Biff5, Biff8 };

// What the FILEPASS record says: XOR obfuscation (encryption type 0), or RC4
// of either kind (any other type, or a record too short to hold one).
enum class FilePassKind { None = 0, Xor = 1, Rc4 = 2 };

struct FilePassRecord {
  FilePassKind Kind = FilePassKind::None;
  std::size_t Offset = 0;  // of the record's header in the stream
  std::size_t Length = 0;  // of its data, as the header says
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
