#include "Ruvex.Mcp/Tools/ThreeWayTools.h"

#include "Ruvex.Mcp/Arguments/McpOptions.h"
#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition ThreeWayTools::CompareWorkbooks3WayTool() {
  return {.Name = "compare_workbooks_3way",
          .Description =
              "3-way 比較：元のブック O を 2 人が別々に直して A と B "
              "になったとき、誰が何を変えたか（A変更・B変更・AB変更 の同値／競合）を CLI と同じ行と印で返す。",
          .Parameters = {{.Name = "pathO", .Type = SchemaType::String(), .Description = "O（元のブック）の絶対パス"},
                         {.Name = "pathA", .Type = SchemaType::String(), .Description = "A の絶対パス"},
                         {.Name = "pathB", .Type = SchemaType::String(), .Description = "B の絶対パス"},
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
                {.Kind = UseCase::ComparisonKind::Workbook3,
                 .Options = McpOptions::FromJson(call.Arguments.Value("settings")).ToOptions(),
                 .PathO = pathO,
                 .PathA = pathA,
                 .PathB = pathB},
                call.Arguments.Text("passwordO"), call.Arguments.Text("passwordA"), call.Arguments.Text("passwordB")));
          }};
}

}  // namespace Ruvex::Mcp::Tools
