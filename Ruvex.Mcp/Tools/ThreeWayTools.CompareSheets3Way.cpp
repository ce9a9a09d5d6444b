#include "Ruvex.Mcp/Tools/ThreeWayTools.h"

#include "Ruvex.Mcp/Arguments/McpOptions.h"
#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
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
                         ToolParameters::Password("passwordO"),
                         ToolParameters::Password("passwordA"),
                         ToolParameters::Password("passwordB")},
          .Body = [](const ToolCall& call) {
            const std::string pathO = call.Arguments.RequiredText("pathO");
            const std::string pathA = call.Arguments.RequiredText("pathA");
            const std::string pathB = call.Arguments.RequiredText("pathB");
            for (const auto* path : {&pathO, &pathA, &pathB}) PathGuard::Workbook(*path);
            return McpJsonContext::ToJson(Compare(
                call.Services.Store(),
                {.Kind = UseCase::ComparisonKind::Sheet3,
                 .Options = McpOptions::FromJson(call.Arguments.Value("settings")).ToOptions(),
                 .PathO = pathO,
                 .PathA = pathA,
                 .PathB = pathB,
                 .SheetO = call.Arguments.RequiredText("sheetO"),
                 .SheetA = call.Arguments.RequiredText("sheetA"),
                 .SheetB = call.Arguments.RequiredText("sheetB")},
                call.Arguments.Text("passwordO"), call.Arguments.Text("passwordA"), call.Arguments.Text("passwordB")));
          }};
}

}  // namespace Ruvex::Mcp::Tools
