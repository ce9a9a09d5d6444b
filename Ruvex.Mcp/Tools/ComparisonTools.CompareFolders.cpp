#include "Ruvex.Mcp/Tools/ComparisonTools.h"

#include "Ruvex.Mcp/Arguments/ArgumentObject.h"
#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition ComparisonTools::CompareFoldersTool() {
  return {
      .Name = "compare_folders",
      .Description = "2 つのフォルダの Excel ファイルをファイル名で対応づけて比較する（recursive でサブフォルダも）。",
      .Parameters = {{.Name = "pathA", .Type = SchemaType::String(), .Description = "A 側フォルダの絶対パス"},
                     {.Name = "pathB", .Type = SchemaType::String(), .Description = "B 側フォルダの絶対パス"},
                     {.Name = "recursive",
                      .Type = SchemaType::Boolean(),
                      .Description = ToolParameters::Recursive,
                      .Default = Json(false)},
                     {.Name = "settings", .Type = ToolParameters::Settings(), .Default = Json(nullptr)},
                     ToolParameters::PasswordsByPath()},
      .Body = [](const ToolCall& call) {
        const std::string pathA = call.Arguments.RequiredText("pathA");
        const std::string pathB = call.Arguments.RequiredText("pathB");
        PathGuard::Directory(pathA);
        PathGuard::Directory(pathB);
        NewComparison comparison{.Kind = call.Arguments.Boolean("recursive", false) ? UseCase::ComparisonKind::Tree
                                                                                    : UseCase::ComparisonKind::Folder,
                                 .PathA = pathA,
                                 .PathB = pathB,
                                 .Settings = call.Arguments.Value("settings")};
        for (const auto& [path, password] : ArgumentObject(call.Arguments.Value("passwords")).Members())
          comparison.Passwords.emplace_back(path, password->get<std::string>());
        return McpJsonContext::ToJson(Compare(call.Services.Store(), comparison));
      }};
}

}  // namespace Ruvex::Mcp::Tools
