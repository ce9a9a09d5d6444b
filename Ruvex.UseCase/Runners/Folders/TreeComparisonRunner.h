#pragma once
// Labels of the folder levels of a tree run, relative to its top folder
// ("./sub/deeper"), keeping the separator the user typed for the top folder.

#include <string>
#include <string_view>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarkTally.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"
#include "Ruvex.UseCase/Runners/Folders/DirInfo.h"
#include "Ruvex.UseCase/Runners/Folders/FolderRunSettings.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonResult.h"

namespace Ruvex::UseCase {

class TreeComparisonRunner {
 public:
  // "\\" when the text holds a backslash, else "/".
  static std::string Separator(std::string_view text);
  // "." and the separator of the path.
  static std::string RootLabel(std::string_view path);
  // The parent label and the name, with one separator between them.
  static std::string ChildLabel(std::string_view parent, std::string_view name);

  // Walks both trees. FolderUnreadableException when a top folder cannot be
  // listed; a folder compared with itself is refused.
  static std::shared_ptr<TreeComparisonContext> Prepare(const std::string& folderA, const std::string& folderB,
                                                        const Core::Comparison::ComparisonOptions& options);
  using PasswordMap = std::map<std::string, std::string>;
  // Compares the trees level by level, depth first, into an output tree inside
  // `outputDir`, and writes one report of all folders (with `writeOutputs`).
  // With `stream`, the pairs, copies and folder levels go to it as they come
  // and the result holds no comparison and no copies.
  static TreeComparisonResult Execute(TreeComparisonContext* context, const std::string& outputDir,
                                      const FolderRunSettings& settings);
  // Whether both trees still hold the same folders and files as the context.
  static bool StructureUnchanged(const std::string& folderA, const std::string& folderB,
                                 const TreeComparisonContext* context);
  // Bytes of both files of every matched pair, the whole tree down (makes the child contexts).
  static double SumMatchedBytes(TreeComparisonContext& context);
  // "Could not read A: The folder cannot be accessed" per side, two blanks apart; none for no side.
  static std::optional<std::string> UnreadFolderText(const std::vector<char>& sides);

  // The folder's workbook files and, recursively, its subfolders (links to
  // folders are never entered). At depth 0 a listing failure raises
  // FolderUnreadableException; deeper it marks only that folder unreadable.
  static DirInfo::Ptr Enumerate(const std::string& path, int depth);
  // A link (or anything whose attributes cannot be read): never entered.
  static bool IsReparsePoint(const std::string& path);

 private:
  // What a streamed run learns of the pairs it hands on: the whole tree's
  // mark, and whether the level's own pairs show a difference.
  struct StreamedMarks {
    Core::Comparison::TwoWayMarkTally Tree;
    bool LevelDiffers = false;
  };

  // One folder level of a tree run: its folder pair, the run, where its
  // outputs go, its folder ID, the run's folder counter, its depth and how its
  // folders are named in notices.
  struct Node {
    TreeComparisonContext& Context;
    RunnerEnv& Env;
    const std::string& OutA;
    const std::string& OutB;
    const std::string& FolderId;
    int& Counter;
    int Depth;
    const std::string& LabelA;
    const std::string& LabelB;
    StreamedMarks* Streamed;  // null unless the run streams its pairs
    bool& HasDiff;            // set: whether the level or anything below it differs
  };

  static Core::Comparison::TreeComparison ExecuteNode(const Node& node);
  // A folder found on one side only ('A' or 'B'), mirrored level by level:
  // where its outputs go, its folder ID, the run's folder counter, its depth
  // and how it is named in notices.
  struct OneSideNode {
    const DirInfo& Folder;
    char Side;
    const std::string& OutputFolder;
    int FolderId;
    int& Counter;
    RunnerEnv& Env;
    int Depth;
    const std::string& Label;
  };

  static Core::Comparison::TreeComparison MirrorOneSideNode(const OneSideNode& node);
  static std::optional<std::string> UnreadOneSide(RunnerEnv& env, char side, const DirInfo& folder);
};

}  // namespace Ruvex::UseCase
