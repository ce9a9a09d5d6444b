#pragma once
// Removes colour codes ("[Red]", "[Color10]") from number-format codes, so
// that a painted copy shows values in no colour of their own.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel {

class NumberFormatColor {
 public:
  // The code without its colour groups, or none when it had none.
  static std::optional<std::string> Strip(std::string_view formatCode);
  // Whether the text inside one bracket group names a colour.
  static bool IsColor(std::string_view text);
};

}  // namespace Ruvex::Excel
