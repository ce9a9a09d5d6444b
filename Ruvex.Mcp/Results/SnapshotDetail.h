#pragma once
// Which line of side B a line of side A is matched with in place, read from a
// stored axis alignment alone: the lines of each side that are neither
// surplus nor moved, in ascending order, pair up one by one (the k-th of A
// with the k-th of B). The surplus labels are ranges ("3-1048576"), so the
// answer is counted over those ranges instead of listing their lines.

#include <functional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Results/MatchedResult.h"
#include "Ruvex.UseCase/Sessions/AxisAlignment.h"

namespace Ruvex::Mcp::Results {

class SnapshotDetail {
 public:
  // 1-based row numbers of side A, in request order.
  static MatchedAxis ResolveRows(const UseCase::AxisAlignment& rows, const std::vector<int>& rowNumbers);
  // Column letters of side A (either case), in request order.
  static MatchedAxis ResolveColumns(const UseCase::AxisAlignment& columns, const std::vector<std::string>& letters);
  // 0-based indexes; `parse` reads a stored label (one-based: minus 1 after).
  // A failure of `parse` on a stored label propagates.
  static MatchedAxis Resolve(const UseCase::AxisAlignment& axis, const std::vector<int>& wanted,
                             const std::function<std::string(int)>& label,
                             const std::function<int(std::string_view)>& parse, bool oneBased);
};

}  // namespace Ruvex::Mcp::Results
