#pragma once
// The three-way comparison tools of workbooks and of single sheets: an origin
// O and two edited copies A and B. A run also registers its two two-way
// halves (O against A as "ID-oa", O against B as "ID-ob") as sessions of
// their own, on which the two-way detail tools work.
// One file per tool: ThreeWayTools.<Tool>.cpp declares the tool and holds its body.

#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Mcp/Results/ThreeWayCompareResult.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.Mcp/ToolDefinition.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"
#include "Ruvex.UseCase/Sessions/TwoWayIds.h"

namespace Ruvex::Mcp::Tools {

class ThreeWayTools {
 public:
  static ToolDefinition CompareWorkbooks3WayTool();  // "compare_workbooks_3way"
  static ToolDefinition CompareSheets3WayTool();     // "compare_sheets_3way"

  // What one three-way run compares: its kind, the three workbooks (or
  // folders), the sheets of a sheet run, and the comparison it re-runs (adjust).
  struct Request {
    UseCase::ComparisonKind Kind = UseCase::ComparisonKind::Workbook3;
    Core::Comparison::ComparisonOptions Options;
    std::string PathO, PathA, PathB;
    std::optional<std::string> SheetO = {}, SheetA = {}, SheetB = {};
    std::optional<std::string> ParentId = {};
  };

  // The session of a new run: the request's members and a new result folder.
  static std::shared_ptr<Sessions::ComparisonSession> NewSession(Sessions::SessionStore& store, const Request& request);
  // Runs into a new result folder with the store's passwords, registers the
  // two halves and then the session itself; its payload.
  static Results::ThreeWayCompareResult Run(Sessions::SessionStore& store, const Request& request);
  // The tools' frame: the call's passwords tried, Run, the passwords remembered.
  static Results::ThreeWayCompareResult Compare(Sessions::SessionStore& store, const Request& request,
                                                const std::optional<std::string>& passwordO,
                                                const std::optional<std::string>& passwordA,
                                                const std::optional<std::string>& passwordB);
  // Adds the sessions "ID-oa" and "ID-ob" (saved beside the three-way
  // record); their IDs.
  static UseCase::TwoWayIds RegisterTwoWay(Sessions::SessionStore& store, const Sessions::ComparisonSession& session,
                                           const Core::Comparison::ThreeWay::ThreeWayBookComparison& book);
};

}  // namespace Ruvex::Mcp::Tools
