#include "Ruvex.Mcp/Tools/ThreeWayFolderTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition ThreeWayFolderTools::CompareFolders3WayTool() {
  return {.Name = "compare_folders_3way",
          .Description =
              "フォルダの 3-way 比較（recursive でサブフォルダも）。ブックをファイル名で対応づけ、中身は "
              "compare_workbooks_3way と同じく分ける。",
          .Parameters = {{.Name = "pathO", .Type = SchemaType::String(), .Description = "O（元のフォルダ）の絶対パス"},
                         {.Name = "pathA", .Type = SchemaType::String(), .Description = "A の絶対パス"},
                         {.Name = "pathB", .Type = SchemaType::String(), .Description = "B の絶対パス"},
                         {.Name = "recursive",
                          .Type = SchemaType::Boolean(),
                          .Description = ToolParameters::Recursive,
                          .Default = Json(false)},
                         {.Name = "settings", .Type = ToolParameters::Settings(), .Default = Json(nullptr)},
                         {.Name = "passwords",
                          .Type = ToolParameters::PasswordsMap(),
                          .Description = ToolParameters::Passwords,
                          .Default = Json(nullptr)}},
          .Body = [](const ToolCall&) -> std::string { NotYetAvailable("compare_folders_3way"); }};
}

}  // namespace Ruvex::Mcp::Tools
