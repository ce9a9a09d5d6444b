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

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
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
    // The rows and entries of a streamed run, spooled as it went.
    SessionEntrySpool* Spooled = nullptr;
  };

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
