#pragma once
// A prepared folder comparison: the workbook files of both folders, their
// automatic pairing, and the per-file-pair sheet edits the user makes before
// executing. Only the edit map changes after construction; one thread at a time.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.UseCase/Runners/FileEditState.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"

namespace Ruvex::UseCase {

// Full path -> its password, or none.
using PasswordLookup = std::function<std::optional<std::string>(const std::string& path)>;

struct FolderEditSnapshot {
  FileEditStateMap FileEdits;
  friend bool operator==(const FolderEditSnapshot&, const FolderEditSnapshot&) = default;
};

class FolderComparisonContext {
 public:
  FolderComparisonContext(std::string folderA, std::string folderB, std::vector<std::string> filesA,
                          std::vector<std::string> filesB, Core::Comparison::ComparisonOptions options,
                          Core::Matching::Pairing autoPairing, bool fellBack);

  const std::string FolderA;
  const std::string FolderB;
  const std::vector<std::string> FilesA;
  const std::vector<std::string> FilesB;
  const std::vector<std::string> FileNamesA;
  const std::vector<std::string> FileNamesB;
  const Core::Matching::Pairing AutoPairing;
  const bool FuzzyMatchingFellBack;
  FileEditMap FileEdits;

  const Core::Comparison::ComparisonOptions& Options() const noexcept { return options_; }
  bool CompareByFormula() const noexcept { return options_.CompareByFormula; }

  // The edit of a file pair, made (sheet lists read) on first request.
  std::shared_ptr<FileSheetEdit> FileEdit(int a, int b, const std::optional<std::string>& passwordA,
                                          const std::optional<std::string>& passwordB);
  // The existing edit of a file pair, or null.
  FileSheetEdit* TryGetFileEdit(int a, int b) const;

  // Both return the number of manual edits lost.
  int CarryOverEditsFrom(const FolderComparisonContext& old, const Core::Matching::Pairing& pairing,
                         bool resetToAutomatic, const PasswordLookup& passwords);
  int RefreshFileEdits(const PasswordLookup& passwords);
  void PruneAdjustmentsToPairing(const Core::Matching::Pairing& filePairing);
  void RestoreEditState(const FolderEditSnapshot& snapshot);

  // Path -> index; a repeated path keeps its last index.
  static std::map<std::string, int> PathIndex(const std::vector<std::string>& paths);
  // The edits of an earlier listing, made under `OldOptions`, and the new
  // listing, pairing and options they are carried into (`Edits`).
  struct EditCarry {
    const FileEditMap& OldEdits;
    const Core::Comparison::ComparisonOptions& OldOptions;
    const std::vector<std::string>& FilesA;
    const std::vector<std::string>& FilesB;
    const Core::Matching::Pairing& FilePairing;
    bool ResetToAutomatic;
    const Core::Comparison::ComparisonOptions& Options;
    const PasswordLookup& Passwords;
    FileEditMap& Edits;
  };
  // Moves the still matched edits of `OldEdits` into `Edits` under the new
  // indexes; returns the number of manual edits lost.
  static int CarryFileEdits(const EditCarry& carry);
  // Refresh that fails on any error but out of memory.
  static bool TryRefresh(FileSheetEdit& edit, const Core::Comparison::ComparisonOptions& options,
                         const PasswordLookup& passwords);

 private:
  Core::Comparison::ComparisonOptions options_;
};

}  // namespace Ruvex::UseCase
