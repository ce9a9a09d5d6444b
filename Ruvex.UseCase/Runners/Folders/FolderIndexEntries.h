#pragma once
// The index rows of the report for the files of one folder level: a
// compared pair (failed, the same or different), and a file on one side
// only, which is copied into the result folder when asked.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Excel/Report/TreeReportEntry.h"

namespace Ruvex::UseCase {

class FolderIndexEntries {
 public:
  using OptText = std::optional<std::string>;

  // The index row of a compared pair: failed, the same or different.
  static Excel::Report::TreeReportEntry FileEntry(int depth, const std::string& dirId, int fileNo,
                                                  const Core::Comparison::BookPairComparison& pair,
                                                  const std::vector<std::string>& outputs, const std::string& srcA,
                                                  const std::string& srcB, const OptText& copyA, const OptText& copyB);
  // The index row of a file on one side only, copied into the output folder
  // when `copy` is set (the target joins `outputs`).
  static Excel::Report::TreeReportEntry OnlySideFileEntry(int depth, const std::string& dirId, int fileNo, char side,
                                                          const std::string& source, const std::string& name,
                                                          const std::string& outputFolder,
                                                          const std::string& comparisonId,
                                                          std::vector<std::string>& outputs, bool copy);
};

}  // namespace Ruvex::UseCase
