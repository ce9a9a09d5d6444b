#pragma once
// Joining texts with a separator between each two, for messages that list
// names ("候補: a, b, c"): nothing before the first or after the last, and an
// empty item still gets its separators, so that the list reads back by
// splitting at them.

#include <cstddef>
#include <string>
#include <string_view>

namespace Ruvex::Core::Text {

// `items` is any range of texts that convert to std::string_view.
template <class Range>
std::string StrJoin(const Range& items, std::string_view separator) {
  std::string text;
  bool first = true;
  for (const auto& item : items) {
    if (!first) text += separator;
    text += std::string_view(item);
    first = false;
  }
  return text;
}

}  // namespace Ruvex::Core::Text
