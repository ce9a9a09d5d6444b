#pragma once
// Compares three folders, a base O and two folders A and B derived from it:
// the workbooks directly inside them, or with `recursive` the whole trees.
// One call walks the three folders level by level, matches files and
// subfolders by name across O, A and B, compares, paints or copies every file
// triple, classifies subfolders added or deleted on a side, keeps going when
// a subfolder of one side cannot be listed (mirroring the readable sides
// virtually), and writes the report with the three-way index. Without a
// result folder it only compares. The report's rows and book sheets go to
// temporary files as the triples finish; with a stream (see
// ThreeWayRunStream) the triples go to it and the run keeps none, so that its
// memory stays flat over thousands of triples. Stored comparisons hold no
// cells either way.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarkTally.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Core/Matching/IMatcher.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportEntry.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportStream.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/ReadFailure.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayRunRequest.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayRunSettings.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayRunStream.h"
#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"

namespace Ruvex::UseCase {

struct ThreeWayFolderComparisonResult {
  // With a stream: the top level only, without files or folders.
  std::shared_ptr<const Core::Comparison::ThreeWay::ThreeWayTreeComparison> Comparison;
  Excel::BookReadDiagnostics ReadDiagnostics = Excel::BookReadDiagnostics::Empty();
  std::vector<std::string> OutputPaths;  // painted and plain copies, in the order written; none with a stream
  ThreeWayPainted Roots;                 // the three output root folders; none when only compared
  std::optional<std::string> ReportPath;
  std::vector<std::string> RejectedPasswords;
  // The whole tree's mark, as ThreeWayMarks::Of of the full comparison gives it.
  Core::Comparison::ThreeWay::ThreeWayMark Mark;

  friend bool operator==(const ThreeWayFolderComparisonResult&, const ThreeWayFolderComparisonResult&) = default;
};

class ThreeWayFolderComparisonRunner {
 public:
  using OptText = std::optional<std::string>;
  using PasswordMap = std::map<std::string, std::string>;
  using Missing = Core::Comparison::ThreeWay::ThreeWayMissing;
  using FileComparison = Core::Comparison::ThreeWay::ThreeWayFileComparison;
  using Matcher = Core::Matching::IMatcher<std::string>;

  struct Settings {
    bool Recursive = false;
    const PasswordMap* Passwords = nullptr;  // full path -> password; may be null
    Core::Common::IProgress* Progress = nullptr;
    LogSink Log;
    bool ResetPaintedViews = false;
    bool ShowLegend = false;
    ThreeWayRunStream Stream;  // none: the result holds the whole comparison
  };

  // The mutable state of one run, shared by the walk and the file steps.
  struct Env {
    Core::Comparison::ComparisonOptions Options;
    const PasswordMap* Passwords = nullptr;
    OptText ComparisonId;  // none: compare only, nothing painted or copied
    bool ResetPaintedViews = false;
    bool ShowLegend = false;
    bool Recursive = false;
    Matcher* FileMatcher = nullptr;
    Matcher* FolderMatcher = nullptr;
    std::vector<std::string> Outputs;
    // The report's spec; none when only comparing. Its stream is made once
    // the top folders are listed, in the result folder it then makes.
    std::optional<Excel::Report::ThreeWayTreeReportSpec> ReportSpec;
    std::unique_ptr<Excel::Report::ThreeWayTreeReportStream> Report;
    ThreeWayRunStream Stream;
    // The marks of the whole tree: every file's, and the folders' own.
    Core::Comparison::ThreeWay::ThreeWayMarkTally TreeMarks;
    // Merged as the steps add them, so that a large tree keeps one record.
    Excel::BookReadDiagnostics Diagnostics = Excel::BookReadDiagnostics::Empty();
    std::vector<std::string> RejectedPasswords;
    Core::Common::IProgress* Progress = nullptr;
    LogSink Log;
    std::set<std::string, Core::Common::PathIdentity::PathComparer> VirtualPaths{
        Core::Common::PathIdentity::Comparer()};
    int TotalFiles = 0;
    int DoneFiles = 0;

    void Advance(int n);
    void AddDiagnostics(const Excel::BookReadDiagnostics& more);
    // The report being written; null when only comparing.
    Excel::Report::ThreeWayTreeReportStream* Index();
    // With a stream, the copies written so far go to it and are not kept.
    void HandOnOutputs();
    bool IsVirtual(const OptText& path) const { return path && VirtualPaths.contains(*path); }
  };

  // One file triple of a level: its paths, the level's output folders, its ID and label.
  struct FileSlot {
    OptText O, A, B;
    OptText OutO, OutA, OutB;
    std::string Id;
    std::string Label;

    const OptText& Path(char side) const { return side == 'O' ? O : side == 'A' ? A : B; }
    const OptText& Out(char side) const { return side == 'O' ? OutO : side == 'A' ? OutA : OutB; }
    // Where the side's workbook is painted or copied; none without a
    // comparison ID, a path, an output folder, or for a virtual path.
    OptText Output(const Env& env, char side) const;
    friend bool operator==(const FileSlot&, const FileSlot&) = default;
  };

  // The request's O, A and B are folders. Throws ArgumentNullException naming
  // "folderO", "folderA", "folderB" for an empty one; refuses a folder
  // compared with itself; a result folder without comparison ID fails before
  // anything is read; a top folder that cannot be listed is
  // FolderUnreadableException.
  static ThreeWayFolderComparisonResult Run(const ThreeWayRunRequest& request, const Settings& settings);

  // --- file steps
  static FileComparison File(Env& env, const FileSlot& slot, std::optional<Core::Common::Side> enclosingDeletion);
  // Both files byte for byte the same (read in 80 KiB blocks); false on any read failure.
  static bool SameFile(const std::string& x, const std::string& y);
  static Excel::Report::ThreeWayTreeReportEntry FileEntry(const Env& env, const FileSlot& slot,
                                                          const FileComparison& file, int depth,
                                                          const std::string& folderId, int fileNo);

  // --- walk helpers
  // The index triples (O, A, B; -1 for none) of a level's names.
  static std::vector<std::array<int, 3>> Triples(Matcher& matcher, const std::vector<std::string>& namesO,
                                                 const std::vector<std::string>& namesA,
                                                 const std::vector<std::string>& namesB);
  // Triples in O first, then those in A, then the rest; each group by its
  // first present name ignoring case (stable).
  static std::vector<std::array<int, 3>> InCliOrder(std::vector<std::array<int, 3>> triples,
                                                    const std::vector<std::string>& pathsO,
                                                    const std::vector<std::string>& pathsA,
                                                    const std::vector<std::string>& pathsB);
  // Folders directly inside, symbolic links left out, by path ignoring case.
  static std::vector<std::string> Subdirs(const std::string& folder);
  // Workbook files of the folder (and below, when recursive); 0 when it cannot be listed.
  static int CountFiles(const std::string& folder, bool recursive);
  // The same relative files with the same bytes below both folders.
  static bool SameTree(const std::string& folderA, const std::string& folderB);
  // Outputs that were not written are left out of the row.
  static void KeepExistingOutputs(Excel::Report::ThreeWayTreeReportEntry& row);
};

}  // namespace Ruvex::UseCase
