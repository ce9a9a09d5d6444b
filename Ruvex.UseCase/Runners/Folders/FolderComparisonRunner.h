#pragma once
// Compares two folders workbook by workbook: only the workbook files directly
// inside each folder take part (subfolders belong to the tree run). Also the
// steps of one file pair or one one-sided file that every folder level of a
// folder or tree run uses: folder names, reading and plain copies (the
// listing is FolderListing's, the index rows FolderIndexEntries'). A pair
// that cannot be read never stops the run.

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Common/RunContext.h"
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
#include "Ruvex.UseCase/Runners/Folders/ReadFailure.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"

namespace Ruvex::UseCase {

class FolderComparisonRunner {
 public:
  using OptText = std::optional<std::string>;
  using PasswordMap = std::map<std::string, std::string>;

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
  static MatchedBook CompareMatched(const std::string& pathA, const std::string& pathB, const std::string& nameA,
                                    const std::string& nameB, FileSheetEdit* edit, const Excel::PaintOutputSpec& spec,
                                    Core::Common::IProgress* progress, const RunnerEnv& env);
  // The same full folder on both sides: a user-side refusal.
  static void RejectSameFolder(const std::string& folderA, const std::string& folderB);

  // --- folder names and sizes
  // The folder's last name; for a root, the path without characters a file
  // name cannot hold, or "_".
  static std::string DirName(std::string_view path);
  // Progress weight of a file: its length, 0 when it cannot be examined.
  static double FileBytes(const std::string& path);

  // --- one file pair
  // Reads both books; when a side cannot be read, reports the failures under
  // `tag` (with `reportAll` off only those not the user's), fills `unreadText`
  // (one entry per failed side) and `failures`, and gives nothing.
  static std::optional<BookComparisonContext> ReadPair(const std::string& pathA, const std::string& pathB,
                                                       const Core::Comparison::ComparisonOptions& options,
                                                       const PasswordMap* passwords,
                                                       const std::optional<Core::Matching::Pairing>& pairing,
                                                       OptText& unreadText, std::vector<ReadFailure>& failures,
                                                       std::string_view tag, bool reportAll);
  // One side of ReadPair: absent, with its failure added, when it cannot be read.
  static std::optional<BookComparisonRunner::BookRead> TryRead(const std::string& path,
                                                               const Core::Comparison::ComparisonOptions& options,
                                                               const OptText& password, char side,
                                                               std::vector<ReadFailure>& failures);
  static OptText Password(const PasswordMap* passwords, const std::string& path);
  // Not-found and access failures become workbook errors; others unchanged.
  static std::exception_ptr AsWorkbookFileException(const std::string& path, const std::exception_ptr& error);
  // User-side failures go to the local log only, others are reported.
  static void ReportFailures(const std::vector<ReadFailure>& failures, std::string_view tag);
  // "Could not read A: reason  Could not read B: reason"
  static std::string UnreadText(const std::vector<ReadFailure>& failures);
  static std::string Reason(const ReadFailure& failure);
  // Every present path, full or as passed, replaced ignoring case by its file name.
  static std::string WithoutPaths(std::string message, const std::vector<OptText>& paths);
  static MatchedBook Unread(const OptText& nameA, const OptText& nameB, const std::string& unreadText,
                            const std::string& pathA, const std::string& pathB,
                            const std::vector<ReadFailure>& failures, const std::string& resultFolder,
                            const Excel::PaintOutputSpec& spec, bool copy);
  // A plain copy under the target name, never over an existing file; absent
  // when it could not be made (nothing is then left behind).
  static OptText CopyAsIs(const std::string& source, const std::string& target);
  static std::vector<std::string> RejectedPasswords(const std::vector<ReadFailure>& failures);

  // --- paths that stand in for an unreadable folder of a tree run
  // Installs a fresh, empty set for the calling run until the binding ends.
  [[nodiscard]] static Core::Common::RunBinding BeginVirtualPaths();
  // No-op outside BeginVirtualPaths.
  static void AddVirtualPath(const std::string& path);
  static bool IsVirtual(const std::string& path);
};

}  // namespace Ruvex::UseCase
