#include "Ruvex.Mcp/Tools/SessionTools.h"

#include "Ruvex.Mcp/Tools/NotYetAvailable.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition SessionTools::DeleteResultFoldersTool() {
  return {.Name = "delete_result_folders",
          .Description =
              "作業用フォルダの比較結果（比較の記録と着色ブック・比較結果レポート・GUI/CLI "
              "の分も）をすべて消す。パスワード保護ブックの比較結果はパスワードが外れた状態で保存されるので、不要になっ"
              "たら消すこと。",
          .Parameters = {},
          .Body = [](const ToolCall&) -> std::string { NotYetAvailable("delete_result_folders"); }};
}

}  // namespace Ruvex::Mcp::Tools
