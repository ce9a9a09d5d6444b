#pragma once
// Strict base64 (RFC 4648, standard alphabet): white space between the
// characters is ignored, the rest must be whole groups of four with "="
// padding only at the very end.

#include <string>
#include <string_view>

namespace Ruvex::Excel::Formats {

class Base64 {
 public:
  // Raises Core::Common::FormatException for a character outside the
  // alphabet, a length that is not a multiple of four or misplaced padding.
  static std::string Decode(std::string_view text);
};

}  // namespace Ruvex::Excel::Formats
