#include "Ruvex.Mcp/Tools/SheetTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition SheetTools::ListSheetsTool() {
  return {.Name = "list_sheets",
          .Description = "ブックのシート名を順に返す。",
          .Parameters = {{.Name = "path", .Type = SchemaType::String(), .Description = "ブックの絶対パス"},
                         {.Name = "password",
                          .Type = SchemaType::String().OrNull(),
                          .Description = ToolParameters::Password,
                          .Default = Json(nullptr)}},
          .Body = [](const ToolCall&) -> std::string { NotYetAvailable("list_sheets"); }};
}

}  // namespace Ruvex::Mcp::Tools
