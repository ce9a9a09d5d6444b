#include "Ruvex.Mcp/Tools/ComparisonTools.h"

#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition ComparisonTools::CompareSheetsTool() {
  return {.Name = "compare_sheets",
          .Description = "2 つのブックから 1 シートずつ選んで比較する（同じブックの 2 シートでもよい）。",
          .Parameters = {{.Name = "pathA", .Type = SchemaType::String(), .Description = "A 側ブックの絶対パス"},
                         {.Name = "sheetA", .Type = SchemaType::String(), .Description = "A 側のシート名"},
                         {.Name = "pathB", .Type = SchemaType::String(), .Description = "B 側ブックの絶対パス"},
                         {.Name = "sheetB", .Type = SchemaType::String(), .Description = "B 側のシート名"},
                         {.Name = "settings", .Type = ToolParameters::Settings(), .Default = Json(nullptr)},
                         ToolParameters::Password("passwordA"),
                         ToolParameters::Password("passwordB")},
          .Body = [](const ToolCall& call) {
            const std::string pathA = call.Arguments.RequiredText("pathA");
            const std::string pathB = call.Arguments.RequiredText("pathB");
            PathGuard::Workbook(pathA);
            PathGuard::Workbook(pathB);
            return McpJsonContext::ToJson(Compare(
                call.Services.Store(),
                {.Kind = UseCase::ComparisonKind::Sheet,
                 .PathA = pathA,
                 .PathB = pathB,
                 .SheetA = call.Arguments.RequiredText("sheetA"),
                 .SheetB = call.Arguments.RequiredText("sheetB"),
                 .Settings = call.Arguments.Value("settings"),
                 .Passwords = {{pathA, call.Arguments.Text("passwordA")}, {pathB, call.Arguments.Text("passwordB")}}}));
          }};
}

}  // namespace Ruvex::Mcp::Tools
