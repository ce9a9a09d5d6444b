#pragma once
// One page of a longer list: where it starts, how much it may and does hold,
// how much there is, and whether more follows.

namespace Ruvex::Mcp::Results {

struct PageInfo {
  int offset = 0;
  int limit = 0;
  int returned = 0;
  int total = 0;
  bool hasMore = false;  // offset + returned < total

  friend bool operator==(const PageInfo&, const PageInfo&) = default;
};

}  // namespace Ruvex::Mcp::Results
