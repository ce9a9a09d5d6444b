#pragma once
// What a kept session holds in memory, as the allocator takes it: its rows,
// their facts and its snapshots (the live result is let go once they are
// kept). The session store weighs its sessions by it against its budget.

#include <cstdint>

#include "Ruvex.Mcp/Sessions/ComparisonSession.h"

namespace Ruvex::Mcp::Sessions {

class SessionFootprint {
 public:
  static std::uint64_t Of(const ComparisonSession& session);
};

}  // namespace Ruvex::Mcp::Sessions
