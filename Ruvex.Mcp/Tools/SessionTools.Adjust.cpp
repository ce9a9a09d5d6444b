#include "Ruvex.Mcp/Tools/SessionTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition SessionTools::AdjustTool() {
  return {.Name = "adjust",
          .Description =
              "既存の比較を条件を変えてやり直す（新しい "
              "ID・前の比較は残る）。指定した条件だけ変わる。sheetWeights＝行・列の重み（倍率 1 超で重視・0 "
              "で無視）、sheetPins＝対応の強制と禁止。キーは A "
              "側のシート名（シート比較でも）。★重みは対応付けに効くもので、差分の表示から列を隠す機能ではない（表示だ"
              "けなら get_details の excludeCols）。列・行がずれているときは側別（columnWeightsA/B）で。",
          .Parameters =
              {{.Name = "comparisonId", .Type = SchemaType::String(), .Description = ToolParameters::ComparisonId},
               {.Name = "settings", .Type = ToolParameters::Settings(), .Default = Json(nullptr)},
               {.Name = "sheetWeights",
                .Type = ToolParameters::SheetWeights(),
                .Description = R"(A 側シート名→重み。例 {"売上":{"columnWeights":{"C":3.0}}})",
                .Default = Json(nullptr)},
               {.Name = "sheetPins",
                .Type = ToolParameters::SheetPins(),
                .Description =
                    R"(A 側シート名→ピン。例 {"売上":{"rowPins":[{"a":12,"b":15}]}}。軸ごと丸ごと置換（[] で解除）)",
                .Default = Json(nullptr)}},
          .Body = [](const ToolCall&) -> std::string { NotYetAvailable("adjust"); }};
}

}  // namespace Ruvex::Mcp::Tools
