#include "Ruvex.Mcp/Tools/SessionTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition SessionTools::GetDetailsTool() {
  return {
      .Name = "get_details",
      .Description =
          R"(比較結果の行を読む（CLI の行と同じ行・同じ印）。target 省略＝フォルダ・ブック・シート・名前の定義・マクロ・クエリ・書式の行（kinds を付けたら全体から）、target＝その行の path で、その下の行すべて。差分が不自然に多い・対応が疑わしいときは鵜呑みにせず、2-way の比較で scope "scores" を使って対応を確かめ、誤対応なら adjust で正すこと。)",
      .Parameters =
          {{.Name = "comparisonId", .Type = SchemaType::String(), .Description = ToolParameters::ComparisonId},
           {.Name = "scope",
            .Type = SchemaType::String(),
            .Description =
                "rows（行・既定）/ alignment（行・列の余剰と移動）/ scores（対応の確信度＝一致率の低い組から）/ "
                "matched（rows・cols の対応先）。alignment・scores・matched は 2-way の比較のシートだけ",
            .Default = Json("rows")},
           {.Name = "target",
            .Type = SchemaType::String().OrNull(),
            .Description = "行の path（get_details・compare_* が返した行の path。どの側の名前でも可）",
            .Default = Json(nullptr)},
           {.Name = "filter",
            .Type = SchemaType::String(),
            .Description = "rows：changed（変わった行・既定）/ conflict（競合の行）/ all（変わっていない組も）",
            .Default = Json("changed")},
           {.Name = "kinds",
            .Type = SchemaType::String().OrNull(),
            .Description = "rows：行の種類（カンマ区切り。folder・book・sheet・row・column・cell・cellComment・objectTe"
                           "xt・chart・chartElement・name・macro・query・codeLine・styles）",
            .Default = Json(nullptr)},
           {.Name = "rows",
            .Type = SchemaType::String().OrNull(),
            .Description = R"(rows＝セル・行の行番号の範囲 "150-200"。matched＝行番号 "5,100")",
            .Default = Json(nullptr)},
           {.Name = "cols",
            .Type = SchemaType::String().OrNull(),
            .Description = R"(matched＝列記号 "C,E")",
            .Default = Json(nullptr)},
           {.Name = "excludeCols",
            .Type = SchemaType::String().OrNull(),
            .Description = R"(rows でセル・列の行から外す列記号 "L,N"（対応付けは変わらない）)",
            .Default = Json(nullptr)},
           {.Name = "offset",
            .Type = SchemaType::Int32(),
            .Description = "ページング開始（既定 0）",
            .Default = Json(0)},
           {.Name = "limit", .Type = SchemaType::Int32(), .Description = "最大件数（既定 200）", .Default = Json(200)}},
      .Body = [](const ToolCall&) -> std::string { NotYetAvailable("get_details"); }};
}

}  // namespace Ruvex::Mcp::Tools
