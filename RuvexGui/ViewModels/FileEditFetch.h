#pragma once
// Getting the sheet pairing edit of one file pair for an editor, split so
// that only the workbook reading runs on a worker: Begin (user-interface
// thread) returns the pair's kept edit or copies everything a read needs,
// passwords included; Read runs on the worker and touches nothing shared;
// Finish (user-interface thread) keeps the new edit in the context's table,
// unless one appeared meanwhile. A window that has closed simply never calls
// Finish, so a late read changes nothing.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.UseCase/Runners/FileEditState.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"

namespace Ruvex::Gui {

class FileEditFetch {
 public:
  using OptText = std::optional<std::string>;

  // One file pair of a folder by its indices on the two sides, with its
  // paths and passwords, which a read keeps copies of.
  struct BeginRequest {
    UseCase::FileEditMap& Edits;
    const Core::Comparison::ComparisonOptions& Options;
    int AIndex;
    int BIndex;
    std::string PathA;
    std::string PathB;
    OptText PasswordA;
    OptText PasswordB;
  };

  static FileEditFetch Begin(BeginRequest request);

  bool NeedsRead() const noexcept { return !edit_; }
  // Worker-safe. Read failures (a wrong password among them) pass on.
  void Read();
  std::shared_ptr<UseCase::FileSheetEdit> Finish(UseCase::FileEditMap& edits);

 private:
  std::pair<int, int> key_;
  std::string pathA_;
  std::string pathB_;
  OptText passwordA_;
  OptText passwordB_;
  Core::Comparison::ComparisonOptions options_;
  std::shared_ptr<UseCase::FileSheetEdit> edit_;
};

}  // namespace Ruvex::Gui
