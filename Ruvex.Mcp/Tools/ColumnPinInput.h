#pragma once
// One column pin or column anti-pin as the tools take it and echo it: column
// letters; a side left out means the whole line of the other side.

#include <optional>
#include <string>

namespace Ruvex::Mcp::Tools {

struct ColumnPinInput {
  std::optional<std::string> a = {};
  std::optional<std::string> b = {};

  friend bool operator==(const ColumnPinInput&, const ColumnPinInput&) = default;
};

}  // namespace Ruvex::Mcp::Tools
