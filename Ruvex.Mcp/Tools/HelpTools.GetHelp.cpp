#include "Ruvex.Mcp/Tools/HelpTools.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/ServerInstructions.h"

namespace Ruvex::Mcp::Tools {

HelpResult HelpTools::GetHelp(const std::optional<std::string>& topic) {
  const std::string key = topic.value_or("");
  if (const std::string* text = ServerInstructions::Topic(key)) return {ServerInstructions::Version(), *text};
  std::string names;
  for (const auto& [name, text] : ServerInstructions::Topics()) {
    if (name.empty()) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  throw Core::Common::UserSideException("topic '" + key + "' は未知です。使える値: " + names + "（省略も可）。");
}

ToolDefinition HelpTools::GetHelpTool() {
  return {
      .Name = "get_help",
      .Description =
          "Ruvex の使い方を返す。topic "
          "省略＝比較の範囲（何を比べ、何を比べないか）と基本の流れ。「差分なし」を伝える前に一度呼ぶこと（書式などは比"
          "較していないため）。",
      .Parameters =
          {{.Name = "topic",
            .Type = SchemaType::String().OrNull(),
            .Description =
                R"("3way"（3-way の見方）/"adjust"（重み・ピンの書き方）/"details"（get_details の行と scope の中身）)",
            .Default = Json(nullptr)}},
      .Body = [](const ToolCall& call) { return McpJsonContext::ToJson(GetHelp(call.Arguments.Text("topic"))); }};
}

}  // namespace Ruvex::Mcp::Tools
