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

  // A compared pair of a folder level: its painted copies (`Outputs`) and,
  // for a failed pair, its plain copies.
  struct PairedFile {
    int Depth;
    const std::string& DirId;
    int FileNo;
    const Core::Comparison::BookPairComparison& Pair;
    const std::vector<std::string>& Outputs;
    const std::string& SrcA;
    const std::string& SrcB;
    const OptText& CopyA;
    const OptText& CopyB;
  };
  // A file on one side only ('A' or 'B'), copied into `OutputFolder` when
  // `Copy` is set (the target then joins `Outputs`).
  struct OnlySideFile {
    int Depth;
    const std::string& DirId;
    int FileNo;
    char Side;
    const std::string& Source;
    const std::string& Name;
    const std::string& OutputFolder;
    const std::string& ComparisonId;
    std::vector<std::string>& Outputs;
    bool Copy;
  };

  // The index row of a compared pair: failed, the same or different.
  static Excel::Report::TreeReportEntry FileEntry(const PairedFile& file);
  // The index row of a file on one side only, copied first when asked.
  static Excel::Report::TreeReportEntry OnlySideFileEntry(const OnlySideFile& file);
};

}  // namespace Ruvex::UseCase
