#pragma once
// The snapshots of a two-way session, made from its live comparison on first
// use and kept in the session: the sheet snapshots of a sheet or workbook
// comparison, the container snapshot of a folder or tree comparison. A loaded
// session has them from its record.

#include "Ruvex.Mcp/Sessions/ComparisonSession.h"

namespace Ruvex::Mcp::Results {

class SessionSnapshots {
 public:
  // Empty for other kinds, and for a session without a live comparison.
  static Sessions::ComparisonSession::Snapshots Build(Sessions::ComparisonSession& session);
  static Sessions::ComparisonSession::Container BuildContainer(Sessions::ComparisonSession& session);
};

}  // namespace Ruvex::Mcp::Results
