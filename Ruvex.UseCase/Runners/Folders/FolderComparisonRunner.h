#pragma once
// Compares two folders workbook by workbook: only the workbook files directly
// inside each folder take part (subfolders belong to the tree run). Also the
// folder names and file sizes every folder level of a folder or tree run uses
// (the listing is FolderListing's, the index rows FolderIndexEntries', the
// reading of a pair FolderPairReader's). A pair that cannot be read never
// stops the run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintOutputSpec.h"
#include "Ruvex.Excel/Report/TreeReportEntry.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonResult.h"
#include "Ruvex.UseCase/Runners/Folders/FolderRunSettings.h"
#include "Ruvex.UseCase/Runners/Folders/MatchedBook.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"

namespace Ruvex::UseCase {

class FolderComparisonRunner {
 public:
  // Lists and pairs the workbook files of both folders. FolderUnreadableException
  // when a folder cannot be listed; a folder compared with itself is refused.
  static std::shared_ptr<FolderComparisonContext> Prepare(const std::string& folderA, const std::string& folderB,
                                                          const Core::Comparison::ComparisonOptions& options);
  // Whether both folders still list the same files as the context.
  static bool StructureUnchanged(const std::string& folderA, const std::string& folderB,
                                 const FolderComparisonContext* context);
  // Compares every matched pair of `pairing` (through `compareMatched` when
  // given, else CompareMatched), copies
  // one-sided files and writes the report (with `writeOutputs`) into the
  // result folder `outputDir`. Absent options: the context's. With `stream`,
  // the pairs and copies go to it as they come and the result lists neither.
  static FolderComparisonResult Execute(const FolderComparisonContext* context, const Core::Matching::Pairing* pairing,
                                        const std::string& outputDir, const FolderRunSettings& settings);
  // Reads both files of a matched pair (a side that cannot be read makes the
  // pair unread: both files copied as they are), compares them with the user's
  // sheet edit when there is one, and paints both copies as `spec` names them.
  // Never throws: a failure becomes the pair's error, without folder paths.
  static MatchedBook CompareMatched(const MatchedPair& pair);
  // The same full folder on both sides: a user-side refusal.
  static void RejectSameFolder(const std::string& folderA, const std::string& folderB);

  // --- folder names and sizes
  // The folder's last name; for a root, the path without characters a file
  // name cannot hold, or "_".
  static std::string DirName(std::string_view path);
  // Progress weight of a file: its length, 0 when it cannot be examined.
  static double FileBytes(const std::string& path);
};

}  // namespace Ruvex::UseCase
