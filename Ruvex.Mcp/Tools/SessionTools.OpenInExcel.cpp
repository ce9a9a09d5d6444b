#include "Ruvex.Mcp/Tools/SessionTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition SessionTools::OpenInExcelTool() {
  return {.Name = "open_in_excel",
          .Description = "着色ブック（フォルダの比較は出力のフォルダ）と比較結果レポートを開く。",
          .Parameters = {{.Name = "comparisonId",
                          .Type = SchemaType::String(),
                          .Description = ToolParameters::ComparisonId}},
          .Body = [](const ToolCall&) -> std::string { NotYetAvailable("open_in_excel"); }};
}

}  // namespace Ruvex::Mcp::Tools
