#include "Ruvex.Mcp/Tools/ComparisonTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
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
                     {.Name = "passwords",
                      .Type = ToolParameters::PasswordsMap(),
                      .Description = ToolParameters::Passwords,
                      .Default = Json(nullptr)}},
      .Body = [](const ToolCall&) -> std::string { NotYetAvailable("compare_folders"); }};
}

}  // namespace Ruvex::Mcp::Tools
