#pragma once
// The tools that work on a kept comparison: read its rows and cells, re-run
// it under new conditions, open its outputs, and delete all results.
// One file per tool: SessionTools.<Tool>.cpp declares the tool and holds its body.

#include "Ruvex.Mcp/ToolDefinition.h"

namespace Ruvex::Mcp::Tools {

class SessionTools {
 public:
  static ToolDefinition GetDetailsTool();           // "get_details"
  static ToolDefinition ReadCellsTool();            // "read_cells"
  static ToolDefinition AdjustTool();               // "adjust"
  static ToolDefinition OpenInExcelTool();          // "open_in_excel"
  static ToolDefinition DeleteResultFoldersTool();  // "delete_result_folders"
};

}  // namespace Ruvex::Mcp::Tools
