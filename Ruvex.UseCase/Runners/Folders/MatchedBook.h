#pragma once
// What comparing one matched file pair of a folder level gives: the pair's
// result, the copies written for it, its notices, the plain copies the index
// links when the pair could not be read, and the paths whose password was wrong.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"

namespace Ruvex::UseCase {

struct MatchedBook {
  Core::Comparison::BookPairComparison BookPair;
  std::vector<std::string> OutputPaths;  // A first, then B
  Excel::BookReadDiagnostics Diagnostics = Excel::BookReadDiagnostics::Empty();
  std::optional<std::string> CopyA;
  std::optional<std::string> CopyB;
  std::optional<std::vector<std::string>> RejectedPasswords;
};

}  // namespace Ruvex::UseCase
