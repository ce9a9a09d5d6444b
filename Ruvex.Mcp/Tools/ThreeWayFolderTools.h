#pragma once
// The three-way comparison tool of folders and folder trees. A folder run
// keeps no two-way halves.
// One file per tool: ThreeWayFolderTools.<Tool>.cpp declares the tool and holds its body.

#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Mcp/Registry/ToolDefinition.h"
#include "Ruvex.Mcp/Results/ThreeWayCompareResult.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.Mcp/Tools/ThreeWayTools.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"

namespace Ruvex::Mcp::Tools {

class ThreeWayFolderTools {
 public:
  static ToolDefinition CompareFolders3WayTool();  // "compare_folders_3way"

  // Kind Folder3 or Tree3, the three folders (no sheets) and the comparison it re-runs.
  using Request = ThreeWayTools::Request;

  using TreePtr = std::shared_ptr<const Core::Comparison::ThreeWay::ThreeWayTreeComparison>;

  // Runs into a new result folder with the store's passwords and adds the
  // session; its payload. `tree`, when given, receives the comparison.
  static Results::ThreeWayFolderCompareResult Run(Sessions::SessionStore& store, const Request& request,
                                                  TreePtr* tree = nullptr);
};

}  // namespace Ruvex::Mcp::Tools
