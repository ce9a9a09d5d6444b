#pragma once
// The counts of one row kind in the "counts" of a comparison result.

#include <optional>

namespace Ruvex::Mcp::Results {

struct KindCount {
  std::optional<int> compared = {};    // container kinds only: rows of the kind
  int changed = 0;                     // rows of the kind that count as changed
  std::optional<int> conflict = {};    // three-way payloads only
  std::optional<int> unreadable = {};  // kind "book" only, and only above 0

  friend bool operator==(const KindCount&, const KindCount&) = default;
};

}  // namespace Ruvex::Mcp::Results
