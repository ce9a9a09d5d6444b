#include "Ruvex.Mcp/Tools/ComparisonTools.h"

#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition ComparisonTools::CompareWorkbooksTool() {
  return {.Name = "compare_workbooks",
          .Description =
              "2 つの Excel ブックの全シートを、シート名で対応づけて比較する（名前が少し違うシートも組にする）。",
          .Parameters = {{.Name = "pathA", .Type = SchemaType::String(), .Description = "A 側ブックの絶対パス"},
                         {.Name = "pathB", .Type = SchemaType::String(), .Description = "B 側ブックの絶対パス"},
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
                {.Kind = UseCase::ComparisonKind::Workbook,
                 .PathA = pathA,
                 .PathB = pathB,
                 .Settings = call.Arguments.Value("settings"),
                 .Passwords = {{pathA, call.Arguments.Text("passwordA")}, {pathB, call.Arguments.Text("passwordB")}}}));
          }};
}

}  // namespace Ruvex::Mcp::Tools
