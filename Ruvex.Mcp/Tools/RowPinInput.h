#pragma once
// One row pin or row anti-pin as the tools take it and echo it: 1-based row
// numbers; a side left out means the whole line of the other side.

#include <optional>

namespace Ruvex::Mcp::Tools {

struct RowPinInput {
  std::optional<int> a = {};
  std::optional<int> b = {};

  friend bool operator==(const RowPinInput&, const RowPinInput&) = default;
};

}  // namespace Ruvex::Mcp::Tools
