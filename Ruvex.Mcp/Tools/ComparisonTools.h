#pragma once
// The two-way comparison tools (sheets, workbooks, folders) and the scan for
// protected workbooks that a folder comparison needs passwords for.
// One file per tool: ComparisonTools.<Tool>.cpp declares the tool and holds its body.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Mcp/Registry/ToolDefinition.h"
#include "Ruvex.Mcp/Results/CompareResult.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.Mcp/Tools/ProtectedScanResult.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"

namespace Ruvex::Mcp::Tools {

class ComparisonTools {
 public:
  static ToolDefinition CompareSheetsTool();       // "compare_sheets"
  static ToolDefinition CompareWorkbooksTool();    // "compare_workbooks"
  static ToolDefinition CompareFoldersTool();      // "compare_folders"
  static ToolDefinition ListProtectedFilesTool();  // "list_protected_files"

  // What one comparing call names: sources (already past the path checks),
  // sheet names for a sheet comparison, its settings argument and passwords.
  struct NewComparison {
    UseCase::ComparisonKind Kind = UseCase::ComparisonKind::Sheet;
    std::string PathA;
    std::string PathB;
    std::optional<std::string> SheetA = {};
    std::optional<std::string> SheetB = {};
    const Json* Settings = nullptr;
    std::vector<std::pair<std::string, std::optional<std::string>>> Passwords = {};
  };

  // The common frame of the three comparing tools: the call's passwords tried,
  // the run into a new result folder, the passwords of the workbooks read
  // remembered, the session added to the store; its payload.
  static Results::CompareResult Compare(Sessions::SessionStore& store, const NewComparison& comparison);

  // The protected workbooks of the two folders, A's first, and the note.
  static ProtectedScanResult ListProtectedFiles(const std::string& pathA, const std::string& pathB, bool recursive);
  // The protected workbooks directly in the folder in listing order, then
  // (recursive) those of each subfolder that is no link, depth first.
  // std::system_error when a folder cannot be listed.
  static std::vector<std::string> EncryptedFilesIn(const std::string& folder, bool recursive);
};

}  // namespace Ruvex::Mcp::Tools
