#pragma once
// The tool that lists the sheets of a workbook.
// One file per tool: SheetTools.<Tool>.cpp declares the tool and holds its body.

#include "Ruvex.Mcp/ToolDefinition.h"

namespace Ruvex::Mcp::Tools {

class SheetTools {
 public:
  static ToolDefinition ListSheetsTool();  // "list_sheets"
};

}  // namespace Ruvex::Mcp::Tools
