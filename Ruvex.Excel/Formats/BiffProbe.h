#pragma once
// The first records of a BIFF workbook stream: which record format it is and
// whether it is protected (FILEPASS), read without parsing the workbook.

#include <string_view>

namespace Ruvex::Excel::Formats {

enum class BiffVersion { Unknown, Biff5, Biff8 };
enum class FilePassKind { None, Xor, Rc4, Other };

class BiffProbe {
 public:
  // From the BOF record at the start of the stream.
  static BiffVersion Version(std::string_view stream) noexcept;
  // The FILEPASS record, which follows the first BOF when the file is protected.
  static FilePassKind FilePass(std::string_view stream) noexcept;
};

}  // namespace Ruvex::Excel::Formats
