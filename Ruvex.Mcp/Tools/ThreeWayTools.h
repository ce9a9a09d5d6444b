#pragma once
// The three-way comparison tools of workbooks and of single sheets: an origin
// O and two edited copies A and B.
// One file per tool: ThreeWayTools.<Tool>.cpp declares the tool and holds its body.

#include "Ruvex.Mcp/ToolDefinition.h"

namespace Ruvex::Mcp::Tools {

class ThreeWayTools {
 public:
  static ToolDefinition CompareWorkbooks3WayTool();  // "compare_workbooks_3way"
  static ToolDefinition CompareSheets3WayTool();     // "compare_sheets_3way"
};

}  // namespace Ruvex::Mcp::Tools
