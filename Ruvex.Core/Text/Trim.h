#pragma once

#include <string_view>

namespace Ruvex::Core::Text {

// Without leading and trailing ASCII white space (space, \t, \n, \v, \f, \r).
inline std::string_view TrimAsciiSpace(std::string_view s) {
  constexpr std::string_view space = " \t\n\v\f\r";
  const auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace Ruvex::Core::Text
