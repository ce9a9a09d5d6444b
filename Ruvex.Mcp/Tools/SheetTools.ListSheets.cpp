/*
 * Lists the sheet names of one workbook, which may be protected by a password. The tool body hands
 * the path and the optional password to ListSheets, which does the checking and reading, and turns
 * the names into JSON.
 */
#include "Ruvex.Mcp/Tools/SheetTools.h"

#include "Ruvex.Excel/ExcelReader.h"

#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

ToolDefinition SheetTools::ListSheetsTool() {
  return {.Name = "list_sheets",
          .Description = "ブックのシート名を順に返す。",
          .Parameters = {{.Name = "path", .Type = SchemaType::String(), .Description = "ブックの絶対パス"},
                         ToolParameters::Password("password")},
          .Body = [](const ToolCall& call) {
            return McpJsonContext::ToJson(ListSheets(call.Services.Store(), call.Arguments.RequiredText("path"),
                                                     call.Arguments.Text("password")));
          }};
}

}  // namespace Ruvex::Mcp::Tools

namespace Ruvex::Mcp::Tools {

// The order of the steps matters. The path is checked first, and the password is put on trial
// before the store is asked for the one to read with. Remember is reached only if the read did not
// throw.
std::vector<std::string> SheetTools::ListSheets(Sessions::SessionStore& store, const std::string& path,
                                                const std::optional<std::string>& password) {
  PathGuard::Workbook(path);
  Sessions::SessionStore::PasswordTrial trial = store.TryPasswords({{path, password}});
  std::vector<std::string> names = Excel::ExcelReader::ReadSheetNames(path, store.Password(path));
  trial.Remember();
  return names;
}

}  // namespace Ruvex::Mcp::Tools
