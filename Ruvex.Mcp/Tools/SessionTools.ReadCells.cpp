#include "Ruvex.Mcp/Tools/SessionTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition SessionTools::ReadCellsTool() {
  return {.Name = "read_cells",
          .Description = "比較したシートの今のセル値（コメント・リンクも）を範囲で読む。空セルは返さない。",
          .Parameters =
              {{.Name = "comparisonId", .Type = SchemaType::String(), .Description = ToolParameters::ComparisonId},
               {.Name = "side", .Type = SchemaType::String(), .Description = R"("A" か "B"（3-way は "O" も）)"},
               {.Name = "ranges",
                .Type = SchemaType::ArrayOf(SchemaType::String()),
                .Description = R"("A140:I160"・"B5"・"140-160"（行）・"C-F"（列）の配列（和集合）)"},
               {.Name = "target",
                .Type = SchemaType::String().OrNull(),
                .Description = "対象シート（get_details の target と同じ。シート比較は省略）",
                .Default = Json(nullptr)}},
          .Body = [](const ToolCall&) -> std::string { NotYetAvailable("read_cells"); }};
}

}  // namespace Ruvex::Mcp::Tools
