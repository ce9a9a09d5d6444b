#pragma once
// What a folder run gives back: its comparison, the copies and report it
// wrote (none with outputs off), all notices merged, and the paths whose
// password was wrong.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"

namespace Ruvex::UseCase {

struct FolderComparisonResult {
  Core::Comparison::FolderComparison Comparison;
  std::vector<std::string> OutputPaths;
  std::optional<std::string> ReportPath;
  std::optional<std::string> OutputRootA;
  std::optional<std::string> OutputRootB;
  Excel::BookReadDiagnostics ReadDiagnostics = Excel::BookReadDiagnostics::Empty();
  std::vector<std::string> RejectedPasswords;
};

}  // namespace Ruvex::UseCase
