#pragma once
// Saving a finished three-way comparison. A workbook or sheet comparison
// saves its own record and, beside it, the records of its two two-way halves
// (origin against A as "ID-oa", origin against B as "ID-ob"), each on its own
// so that one failing does not stop the others; a folder or tree comparison
// saves its own record only. File-system failures are swallowed as
// RecipeWriter does.

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayBookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayFolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWaySheetComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace Ruvex::UseCase {

class ThreeWayRecipes {
 public:
  struct Recipe {
    std::string Origin;  // "gui", "cli", ...
    std::string Id;
    std::optional<std::string> ResultFolder;
    Core::Comparison::ComparisonOptions Options;
    std::string PathO;
    std::string PathA;
    std::string PathB;
    std::optional<std::array<std::string, 3>> Sheets;  // O, A, B of a sheet comparison
    Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr Book;
    ThreeWayPainted Painted;
    std::vector<std::string> OutputPaths;
    std::optional<std::string> ReportPath;
  };

  struct FolderRecipe {
    std::string Origin;
    std::string Id;
    std::optional<std::string> ResultFolder;
    Core::Comparison::ComparisonOptions Options;
    std::string PathO;
    std::string PathA;
    std::string PathB;
    bool Recursive = false;
    std::shared_ptr<const Core::Comparison::ThreeWay::ThreeWayTreeComparison> Tree;
    ThreeWayPainted Roots;
    std::vector<std::string> OutputPaths;
    std::optional<std::string> ReportPath;
    // A streamed run instead of `Tree`: the tree's mark, and its rows and
    // output paths as spooled while it went.
    std::optional<Core::Comparison::ThreeWay::ThreeWayMark> Mark;
    SessionEntrySpool* Spooled = nullptr;
  };

  // What a front end knows of a run besides its result.
  struct RunFacts {
    std::string Origin;  // "gui", "cli", ...
    std::string Id;
    std::optional<std::string> ResultFolder;
    Core::Comparison::ComparisonOptions Options;
    std::string PathO;  // as the front end received them
    std::string PathA;
    std::string PathB;
  };

  // The recipes of finished runs. A sheet run's sheets are named in the
  // order O, A, B. A folder or tree run streamed into `spooled` is recorded
  // from it and the run's mark; otherwise from the run's comparison.
  static Recipe From(RunFacts facts, const ThreeWayBookComparisonResult& result);
  static Recipe From(RunFacts facts, const ThreeWaySheetComparisonResult& result, std::array<std::string, 3> sheets);
  static FolderRecipe From(RunFacts facts, const ThreeWayFolderComparisonResult& result, bool recursive,
                           SessionEntrySpool* spooled);

  // ArgumentNullException naming "book" for none; the malformed-ID argument
  // error of the repository reaches the caller. Every record is tried; the
  // first file-system failure comes back (null when all were saved).
  static std::exception_ptr TrySave(const SessionRepository& repository, const Recipe& recipe);
  // The three-way record alone: a folder run keeps no two-way halves.
  // ArgumentNullException naming "tree" for neither a tree nor a spooled
  // run with its mark. A file-system failure comes back.
  static std::exception_ptr TrySaveFolder(const SessionRepository& repository, const FolderRecipe& recipe);
};

}  // namespace Ruvex::UseCase
