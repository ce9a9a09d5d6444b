#pragma once
// Builds the payloads of a three-way comparison from its session and live
// result: the mark's difference and conflict, row counts with conflicts, the
// first 50 conflict rows, the text report (only when something differs, cut
// as the two-way one is) and the guidance note of five pieces.

#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Mcp/Results/ThreeWayCompareResult.h"
#include "Ruvex.Mcp/Sessions/ComparisonSession.h"

namespace Ruvex::Mcp::Results {

class ThreeWayResultBuilder {
 public:
  static constexpr int ConflictLimit = 50;

  // Session kinds Workbook3 and Sheet3 (a sheet held as a one-sheet book).
  static ThreeWayCompareResult For(Sessions::ComparisonSession& session,
                                   const Core::Comparison::ThreeWay::ThreeWayBookComparison& book);
  // Session kinds Folder3 and Tree3 (one level held as a tree).
  static ThreeWayFolderCompareResult ForFolder(Sessions::ComparisonSession& session,
                                               const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree);
  static std::string Note(const Sessions::ComparisonSession& session, int conflictRows, bool truncated, bool folder,
                          bool conflictWithoutRows);
};

}  // namespace Ruvex::Mcp::Results
