#pragma once
// Where a worksheet part may be cut into chunks: at the '<' of a row start
// tag (`<row` followed by a blank, '>' or '/'). Bytes inside a comment or
// other markup may look the same; whoever cuts checks the chunks it gets.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace Ruvex::Excel {

class RowStartTags {
 public:
  static bool StartsAt(std::string_view bytes, std::size_t i) {
    return i + 4 < bytes.size() && bytes.compare(i + 1, 3, "row") == 0 && EndsName(bytes[i + 4]);
  }

  // The '<' of the first row start tag in `bytes` (from byte 1), or 0.
  static std::size_t First(std::string_view bytes) {
    for (std::size_t i = bytes.find('<', 1); i != std::string_view::npos; i = bytes.find('<', i + 1)) {
      if (StartsAt(bytes, i)) return i;
    }
    return 0;
  }

  // The '<' of the last row start tag in `bytes` (from byte 1), or 0.
  static std::size_t Last(std::string_view bytes) {
    for (std::size_t end = bytes.size(); end > 1;) {
      const void* found = memrchr(bytes.data() + 1, '<', end - 1);
      if (!found) return 0;
      const auto i = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
      if (StartsAt(bytes, i)) return i;
      end = i;
    }
    return 0;
  }

 private:
  static bool EndsName(char c) { return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r'; }
};

}  // namespace Ruvex::Excel
