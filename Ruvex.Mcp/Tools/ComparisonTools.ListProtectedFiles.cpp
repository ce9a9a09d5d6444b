#include <filesystem>

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Mcp/Tools/ComparisonTools.h"
#include "Ruvex.UseCase/Runners/Folders/FolderListing.h"

#include "Ruvex.Mcp/Arguments/PathGuard.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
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
          .Body = [](const ToolCall& call) {
            return McpJsonContext::ToJson(ListProtectedFiles(call.Arguments.RequiredText("pathA"),
                                                             call.Arguments.RequiredText("pathB"),
                                                             call.Arguments.Boolean("recursive", false)));
          }};
}

}  // namespace Ruvex::Mcp::Tools

namespace Ruvex::Mcp::Tools {

ProtectedScanResult ComparisonTools::ListProtectedFiles(const std::string& pathA, const std::string& pathB,
                                                        bool recursive) {
  PathGuard::Directory(pathA);
  PathGuard::Directory(pathB);
  ProtectedScanResult scan{.protectedFiles = EncryptedFilesIn(pathA, recursive)};
  for (std::string& path : EncryptedFilesIn(pathB, recursive)) scan.protectedFiles.push_back(std::move(path));
  scan.note = scan.protectedFiles.empty()
                  ? "パスワード保護ブックはありません。そのまま compare_folders を実行できます。"
                  : "これらのパスワードをユーザーに尋ね、compare_folders の passwords（絶対パス→パスワード）に渡して"
                    "ください。渡さない保護ブックは読めないブック（error）になります。";
  return scan;
}

std::vector<std::string> ComparisonTools::EncryptedFilesIn(const std::string& folder, bool recursive) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::vector<fs::path> subfolders;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(folder))) {
    if (entry.is_directory()) {
      // A linked folder is not followed: it could lead outside or round in a circle.
      if (recursive && !entry.is_symlink()) subfolders.push_back(entry.path());
    } else if (UseCase::FolderListing::IsTargetExcelFile(entry.path().filename().string()) &&
               Excel::WorkbookCrypto::IsEncrypted(entry.path().string())) {
      found.push_back(entry.path().string());
    }
  }
  for (const fs::path& subfolder : subfolders)
    for (std::string& path : EncryptedFilesIn(subfolder.string(), true)) found.push_back(std::move(path));
  return found;
}

}  // namespace Ruvex::Mcp::Tools
