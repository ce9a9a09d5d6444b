#pragma once
// The two-way comparison tools (sheets, workbooks, folders) and the scan for
// protected workbooks that a folder comparison needs passwords for.
// One file per tool: ComparisonTools.<Tool>.cpp declares the tool and holds its body.

#include "Ruvex.Mcp/ToolDefinition.h"

namespace Ruvex::Mcp::Tools {

class ComparisonTools {
 public:
  static ToolDefinition CompareSheetsTool();       // "compare_sheets"
  static ToolDefinition CompareWorkbooksTool();    // "compare_workbooks"
  static ToolDefinition CompareFoldersTool();      // "compare_folders"
  static ToolDefinition ListProtectedFilesTool();  // "list_protected_files"
};

}  // namespace Ruvex::Mcp::Tools
