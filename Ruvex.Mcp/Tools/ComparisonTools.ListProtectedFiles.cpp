#include "Ruvex.Mcp/Tools/ComparisonTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition ComparisonTools::ListProtectedFilesTool() {
  return {.Name = "list_protected_files",
          .Description =
              "2 つのフォルダ内のパスワード保護ブックを比較せずに洗い出す（compare_folders の passwords に渡すため）。",
          .Parameters = {{.Name = "pathA", .Type = SchemaType::String(), .Description = "A 側フォルダの絶対パス"},
                         {.Name = "pathB", .Type = SchemaType::String(), .Description = "B 側フォルダの絶対パス"},
                         {.Name = "recursive",
                          .Type = SchemaType::Boolean(),
                          .Description = ToolParameters::Recursive,
                          .Default = Json(false)}},
          .Body = [](const ToolCall&) -> std::string { NotYetAvailable("list_protected_files"); }};
}

}  // namespace Ruvex::Mcp::Tools
