#include "Ruvex.Mcp/Tools/ThreeWayTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition ThreeWayTools::CompareSheets3WayTool() {
  return {.Name = "compare_sheets_3way",
          .Description = "3-way 比較をシート 1 枚ずつで行う（O・A・B のシートを名指し）。",
          .Parameters = {{.Name = "pathO", .Type = SchemaType::String(), .Description = "O（元のブック）の絶対パス"},
                         {.Name = "sheetO", .Type = SchemaType::String(), .Description = "O のシート名"},
                         {.Name = "pathA", .Type = SchemaType::String(), .Description = "A の絶対パス"},
                         {.Name = "sheetA", .Type = SchemaType::String(), .Description = "A のシート名"},
                         {.Name = "pathB", .Type = SchemaType::String(), .Description = "B の絶対パス"},
                         {.Name = "sheetB", .Type = SchemaType::String(), .Description = "B のシート名"},
                         {.Name = "settings", .Type = ToolParameters::Settings(), .Default = Json(nullptr)},
                         {.Name = "passwordO",
                          .Type = SchemaType::String().OrNull(),
                          .Description = ToolParameters::Password,
                          .Default = Json(nullptr)},
                         {.Name = "passwordA",
                          .Type = SchemaType::String().OrNull(),
                          .Description = ToolParameters::Password,
                          .Default = Json(nullptr)},
                         {.Name = "passwordB",
                          .Type = SchemaType::String().OrNull(),
                          .Description = ToolParameters::Password,
                          .Default = Json(nullptr)}},
          .Body = [](const ToolCall&) -> std::string { NotYetAvailable("compare_sheets_3way"); }};
}

}  // namespace Ruvex::Mcp::Tools
