/*
 * Deletes the comparison results kept in the store and words the outcome as a Japanese note: how
 * many went, how many are still in use, and how many left output outside the work folder. The tool
 * definition runs this on the call's store and returns it as JSON.
 */
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

Results::CleanupResult SessionTools::DeleteResultFolders(Sessions::SessionStore& store) {
  int outside = 0;
  // DeleteAll fills outside by reference, so the call has to come before the closing note reads
  // it.
  auto [deleted, failed] = store.DeleteAll(outside);
  const std::string inUse = std::to_string(failed) + " 件は使用中（Excel で開いている等）のため削除できませんでした。";
  std::string note;
  if (!deleted.empty()) {
    note = "作業用フォルダの比較結果 " + std::to_string(deleted.size()) +
           " 件を削除し（GUI/CLI の分も含む）、このサーバが覚えていたパスワードも消しました。";
    if (failed > 0) note += inUse;
  } else if (failed == 0) {
    note = "削除対象の比較結果はありませんでした。このサーバが覚えていたパスワードは消しました。";
  } else {
    note = "削除できた比較結果はありませんでした。" + inUse + "このサーバが覚えていたパスワードは消しました。";
  }
  if (outside >= 1)
    note += "このうち " + std::to_string(outside) +
            " 件は、着色ブックと比較結果レポートが作業用フォルダの外（CLI の -o "
            "で指定した場所）にあり、そちらは削除していません。";
  // deleted is moved from here, so its size has to be read before this line.
  return {std::move(deleted), std::move(note)};
}

ToolDefinition SessionTools::DeleteResultFoldersTool() {
  return {
      .Name = "delete_result_folders",
      .Description =
          "作業用フォルダの比較結果（比較の記録と着色ブック・比較結果レポート・GUI/CLI "
          "の分も）をすべて消す。パスワード保護ブックの比較結果はパスワードが外れた状態で保存されるので、不要になっ"
          "たら消すこと。",
      .Parameters = {},
      .Body = [](const ToolCall& call) { return McpJsonContext::ToJson(DeleteResultFolders(call.Services.Store())); }};
}

}  // namespace Ruvex::Mcp::Tools
