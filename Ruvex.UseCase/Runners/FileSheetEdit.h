#pragma once
// The sheet pairing and per-sheet-pair adjustments (pins, weights) of one
// matched file pair of a folder or tree run, as the user edits them between
// prepare and execute. Made on first request by its context, refreshed when
// the workbooks change on disk, carried over when the folders are prepared
// again. One thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Model/SheetKind.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.UseCase/Runners/FileEditState.h"
#include "Ruvex.UseCase/Runners/SourceStamp.h"

namespace Ruvex::UseCase {

enum class SourceRefresh { Unchanged = 0, SameSheets = 1, SheetsChanged = 2 };

class FileSheetEdit {
 public:
  using Options = Core::Comparison::ComparisonOptions;
  using OptText = std::optional<std::string>;

  // Stamps both files, then reads their sheet lists; read failures propagate.
  static std::shared_ptr<FileSheetEdit> Create(const std::string& pathA, const std::string& pathB,
                                               const Options& options, const OptText& passwordA,
                                               const OptText& passwordB);
  FileSheetEdit(std::string pathA, std::string pathB, const std::vector<Excel::SheetInfo>& infosA,
                const std::vector<Excel::SheetInfo>& infosB, SourceStamp stampA, SourceStamp stampB,
                const Options& options);

  // (pairing within sheet kinds, whether fuzzy matching fell back).
  static std::pair<Core::Matching::Pairing, bool> AutoPairing(const std::vector<std::string>& namesA,
                                                              const std::vector<Core::Model::SheetKind>& kindsA,
                                                              const std::vector<std::string>& namesB,
                                                              const std::vector<Core::Model::SheetKind>& kindsB,
                                                              const Options& options);

  void SetToAuto(const Options& options);
  void ConfirmPairing(Core::Matching::Pairing pairing);
  // Redoes an abandoned fuzzy matching until the user confirms a pairing.
  void RetryFuzzyMatchingIfAbandoned(const Options& options);
  bool HasManualEdits(const Options& options) const;
  // Re-reads the sheet lists only when a file changed; on failure nothing changes.
  SourceRefresh Refresh(const Options& options, const OptText& passwordA, const OptText& passwordB);

  const Core::Comparison::SheetPairAdjustments& AdjustmentsFor(int a, int b) const;
  void SetAdjustments(int a, int b, const Core::Comparison::SheetPairAdjustments& adjustments);
  void PruneAdjustmentsToPairing();
  void ClearAdjustments() { adjustments_.clear(); }
  Options OptionsWithAdjustments(const Options& options) const;

  FileEditState CaptureState() const;
  void RestoreState(const FileEditState& state);

  const std::string& SrcA() const noexcept { return srcA_; }
  const std::string& SrcB() const noexcept { return srcB_; }
  const std::vector<std::string>& SheetNamesA() const noexcept { return namesA_; }
  const std::vector<std::string>& SheetNamesB() const noexcept { return namesB_; }
  const std::vector<Core::Model::SheetKind>& SheetKindsA() const noexcept { return kindsA_; }
  const std::vector<Core::Model::SheetKind>& SheetKindsB() const noexcept { return kindsB_; }
  const Core::Matching::Pairing& AutoSheetPairing() const noexcept { return autoPairing_; }
  bool AutoFuzzyEnabled() const noexcept { return autoFuzzy_; }
  bool FuzzyMatchingFellBack() const noexcept { return fellBack_; }
  const Core::Matching::Pairing& SheetPairing() const noexcept { return pairing_; }
  bool PairingConfirmed() const noexcept { return confirmed_; }
  void SetPairingConfirmed(bool confirmed) noexcept { confirmed_ = confirmed; }
  const Core::Comparison::SheetPairAdjustmentsMap& Adjustments() const noexcept { return adjustments_; }
  const SourceStamp& StampA() const noexcept { return stampA_; }
  const SourceStamp& StampB() const noexcept { return stampB_; }

 private:
  void SetSheets(const std::vector<Excel::SheetInfo>& infosA, const std::vector<Excel::SheetInfo>& infosB);

  std::string srcA_;
  std::string srcB_;
  std::vector<std::string> namesA_;
  std::vector<std::string> namesB_;
  std::vector<Core::Model::SheetKind> kindsA_;
  std::vector<Core::Model::SheetKind> kindsB_;
  Core::Matching::Pairing autoPairing_;
  bool autoFuzzy_ = false;
  bool fellBack_ = false;
  Core::Matching::Pairing pairing_;
  bool confirmed_ = false;
  Core::Comparison::SheetPairAdjustmentsMap adjustments_;
  SourceStamp stampA_;
  SourceStamp stampB_;
};

}  // namespace Ruvex::UseCase
