#pragma once
// Text in a Windows code page (as legacy formats record it by number) turned
// into UTF-8 with ICU's converters; unmappable bytes read as the converter's
// substitute character.

#include <string>
#include <string_view>

namespace Ruvex::Excel::Formats {

class CodePage {
 public:
  // True when ICU has a converter for the code page.
  static bool IsSupported(int codePage);
  // Raises InvalidDataException for a code page without a converter.
  static std::string ToUtf8(std::string_view bytes, int codePage);
};

}  // namespace Ruvex::Excel::Formats
