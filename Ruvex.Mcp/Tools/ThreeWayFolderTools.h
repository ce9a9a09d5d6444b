#pragma once
// The three-way comparison tool of folders and folder trees.
// One file per tool: ThreeWayFolderTools.<Tool>.cpp declares the tool and holds its body.

#include "Ruvex.Mcp/ToolDefinition.h"

namespace Ruvex::Mcp::Tools {

class ThreeWayFolderTools {
 public:
  static ToolDefinition CompareFolders3WayTool();  // "compare_folders_3way"
};

}  // namespace Ruvex::Mcp::Tools
