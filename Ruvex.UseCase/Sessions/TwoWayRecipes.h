#pragma once
// The session record of a finished two-way run, written into its result
// folder by every front end alike, so that a folder made by the desktop
// application and one made by ruvex for the same inputs hold the same record
// (apart from the ID, the times and the origin).

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonResult.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonResult.h"
#include "Ruvex.UseCase/Runners/SheetComparisonRunner.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"
#include "Ruvex.UseCase/Sessions/ContainerSnapshot.h"
#include "Ruvex.UseCase/Sessions/PairLink.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"

namespace Ruvex::UseCase {

class SessionEntrySpool;

class TwoWayRecipes {
 public:
  struct Recipe {
    std::string Id;
    std::string Origin;  // "gui", "cli", "git"
    std::string ResultFolder;
    ComparisonKind Kind = ComparisonKind::Workbook;
    Core::Comparison::ComparisonOptions Options;
    std::string PathA;  // as the front end received them; stored in full
    std::string PathB;
    std::optional<std::string> SheetA;
    std::optional<std::string> SheetB;
    std::optional<std::vector<PairLink>> Pairing;
    std::vector<SheetSnapshot> Sheets;
    std::shared_ptr<const ContainerSnapshot> Container;
    std::vector<std::string> Painted;
    std::optional<std::string> Report;
    Sessions::ComparisonRows::Comparison Result;
    // The result's rows where the front end made them already (from the
    // tree its text shows); none to make them from the result.
    std::shared_ptr<const std::vector<ComparisonRow>> Rows;
    // The rows and entries of a streamed run, spooled as it went.
    SessionEntrySpool* Spooled = nullptr;
  };

  // What a front end knows of a run besides its result.
  struct RunFacts {
    std::string Id;
    std::string Origin;  // "gui", "cli", "git"
    std::string ResultFolder;
    Core::Comparison::ComparisonOptions Options;
    std::string PathA;  // as the front end received them
    std::string PathB;
    // The pairing the user chose, where the front end lets them choose one.
    std::optional<Core::Matching::Pairing> Pairing;
  };

  // The recipe of a finished run, its kind told by the result's. A book run's
  // recipe without its result is the one begun before painting decided the
  // copies and the report (BeginSave). A folder or tree run's rows and entries
  // come from `spooled`.
  static Recipe From(RunFacts facts, const Core::Comparison::BookComparison::Ptr& comparison);
  static Recipe From(RunFacts facts, const BookComparisonResult& result);
  static Recipe From(RunFacts facts, const SheetComparisonResult& result, const std::string& sheetA,
                     const std::string& sheetB);
  static Recipe From(RunFacts facts, const FolderComparisonResult& result, SessionEntrySpool* spooled);
  static Recipe From(RunFacts facts, const TreeComparisonResult& result, SessionEntrySpool* spooled);

  // Writes the record into the result folder; a file-system failure leaves
  // no record and comes back (RecipeWriter::TrySave), other failures reach
  // the caller.
  static std::exception_ptr TrySave(const SessionRepository& repository, Recipe recipe);
  // The record begun in two steps (PendingRecord), into the result folder,
  // which must exist; the recipe's painted copies and report are left to
  // Finish. Throws as SessionRepository::BeginSave; finish it with
  // RecipeWriter::TryFinish.
  static std::unique_ptr<PendingRecord> BeginSave(Recipe recipe);
};

}  // namespace Ruvex::UseCase
