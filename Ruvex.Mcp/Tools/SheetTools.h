#pragma once
// The tool that lists the sheets of a workbook.
// One file per tool: SheetTools.<Tool>.cpp declares the tool and holds its body.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Registry/ToolDefinition.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"

namespace Ruvex::Mcp::Tools {

class SheetTools {
 public:
  static ToolDefinition ListSheetsTool();  // "list_sheets"

  // The names of all sheets in workbook order, read with the call's password
  // or a remembered one; the call's password is remembered once they were read.
  static std::vector<std::string> ListSheets(Sessions::SessionStore& store, const std::string& path,
                                             const std::optional<std::string>& password);
};

}  // namespace Ruvex::Mcp::Tools
