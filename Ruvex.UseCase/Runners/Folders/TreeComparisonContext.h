#pragma once
// One folder level of a prepared tree comparison: the listed folders of both
// sides, the automatic and current pairings of their workbook files and
// subfolders, the per-file-pair edits and, made on demand, one child context
// per matched subfolder pair. Keeps the user's edits across a new preparation
// and a refresh, and captures them for an editor's cancel. One thread at a time.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.UseCase/Runners/FileEditState.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/DirInfo.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"

namespace Ruvex::UseCase {

struct TreeEditSnapshot {
  Core::Common::SharedCollection<Core::Matching::Pairing> FilePairing;
  Core::Common::SharedCollection<Core::Matching::Pairing> SubdirPairing;
  std::map<std::pair<int, int>, TreeEditSnapshot> Children;
  FileEditStateMap FileEdits;

  friend bool operator==(const TreeEditSnapshot&, const TreeEditSnapshot&) = default;
};

class TreeComparisonContext {
 public:
  TreeComparisonContext(DirInfo::Ptr dirA, DirInfo::Ptr dirB, Core::Comparison::ComparisonOptions options);

  const DirInfo::Ptr DirA;
  const DirInfo::Ptr DirB;
  const Core::Matching::Pairing AutoFilePairing;
  const Core::Matching::Pairing AutoSubdirPairing;
  Core::Matching::Pairing FilePairing;
  Core::Matching::Pairing SubdirPairing;
  const bool FuzzyMatchingFellBack;
  FileEditMap FileEdits;
  std::map<std::pair<int, int>, std::shared_ptr<TreeComparisonContext>> SubdirChildren;

  const Core::Comparison::ComparisonOptions& Options() const noexcept { return options_; }
  // This level's flag, or that of any child made so far.
  bool FuzzyMatchingFellBackAnywhere() const;

  // The context of a matched subfolder pair; an unreadable side is mirrored from the other.
  TreeComparisonContext& SubdirChild(int a, int b);
  std::shared_ptr<FileSheetEdit> FileEdit(int a, int b, const std::optional<std::string>& passwordA,
                                          const std::optional<std::string>& passwordB);
  FileSheetEdit* TryGetFileEdit(int a, int b) const;

  void PruneAdjustmentsToPairing();
  bool StructureEquals(const TreeComparisonContext& other) const;
  // Paths and files equal, recursively; the flags are not compared.
  static bool DirEquals(const DirInfo& x, const DirInfo& y);

  // Each returns the number of manual edits lost.
  int CarryOverEditsFrom(const TreeComparisonContext& old, bool resetPairings, const PasswordLookup& passwords,
                         std::optional<bool> resetFileEdits = std::nullopt);
  int RefreshFileEdits(const PasswordLookup& passwords);
  int CountManualEdits() const;

  TreeEditSnapshot CaptureEditState() const;
  void RestoreEditState(const TreeEditSnapshot& snapshot);

 private:
  struct AutoPairings;
  TreeComparisonContext(DirInfo::Ptr dirA, DirInfo::Ptr dirB, Core::Comparison::ComparisonOptions options,
                        AutoPairings pairings);
  std::set<std::pair<int, int>> PruneOwnAdjustments();
  void DiscardAllAdjustments();
  static std::vector<std::string> SubdirPaths(const DirInfo& folder);

  Core::Comparison::ComparisonOptions options_;
};

}  // namespace Ruvex::UseCase
