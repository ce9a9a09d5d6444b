#pragma once
// The model behind the pairing editor: one pairing between the items of side
// A and side B (the sheets of two workbooks, or the workbook files of two
// folders) shown as one row per entry, with the edits the window offers:
// pair a one-sided A item with a one-sided B item (a chart sheet only with a
// chart sheet), split a pair, enter passwords of encrypted files, and prepare
// the nested editors of a matched pair. It never hands its pairing back by
// itself: the window returns `Pairing` on OK.
//
// Made in three situations: the sheets of a book comparison (adjust port, no
// folder), the files of a folder comparison (folder, paths and password
// port), and the sheets inside one file pair (ForSheetEdit).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Model/SheetKind.h"
#include "RuvexGui/Services/FilePasswordPort.h"
#include "RuvexGui/ViewModels/FileEditFetch.h"
#include "RuvexGui/ViewModels/PairRowVm.h"
#include "RuvexGui/ViewModels/SheetAdjustEditViewModel.h"
#include "RuvexGui/ViewModels/SheetAdjustPort.h"
#include "RuvexGui/ViewModels/ViewModelBase.h"

namespace Ruvex::UseCase {
class FolderComparisonContext;
class FileSheetEdit;
}  // namespace Ruvex::UseCase

namespace Ruvex::Gui {

class PairingEditViewModel : public ViewModelBase {
 public:
  using Pairing = Core::Matching::Pairing;
  using Kinds = std::vector<Core::Model::SheetKind>;
  using OptText = std::optional<std::string>;

  struct Params {
    std::vector<std::string> NamesA;
    std::vector<std::string> NamesB;
    Pairing InitialPairing;
    std::optional<std::vector<std::string>> PathsA;
    std::optional<std::vector<std::string>> PathsB;
    std::shared_ptr<FilePasswordPort> Passwords;
    std::shared_ptr<UseCase::FolderComparisonContext> Folder;
    OptText HeaderPathA;
    OptText HeaderPathB;
    std::shared_ptr<const SheetAdjustPort> AdjustPort;
    bool ConsiderRowGaps = true;
    bool ConsiderColumnGaps = true;
    // A list whose length differs from its side's names is dropped.
    std::optional<Kinds> KindsA;
    std::optional<Kinds> KindsB;
    bool SheetFuzzyFellBack = false;
    std::optional<bool> CompareByFormula;
  };

  explicit PairingEditViewModel(Params params);

  // The model for the sheets inside one file pair; adjustments made in its
  // alignment editors go straight into `edit`. Null edit: "edit".
  static std::shared_ptr<PairingEditViewModel> ForSheetEdit(std::shared_ptr<UseCase::FileSheetEdit> edit,
                                                            const std::string& pathA, const std::string& pathB,
                                                            std::shared_ptr<FilePasswordPort> passwords,
                                                            bool considerRowGaps, bool considerColumnGaps,
                                                            bool readFormulas);

  const Pairing& CurrentPairing() const noexcept { return pairing_; }
  // Rebuilt after every change; "Rows" is announced then.
  const std::vector<PairRowVm>& Rows() const noexcept { return rows_; }
  const OptText& StatusMessage() const noexcept { return statusMessage_; }
  void SetStatusMessage(OptText message) { SetProperty(statusMessage_, std::move(message), Properties::StatusMessage); }

  std::string Title() const;
  std::string Description() const;
  bool HasHeaders() const noexcept { return p_.HeaderPathA && p_.HeaderPathB; }
  bool SupportsSheetEdit() const noexcept { return p_.Folder != nullptr; }
  const OptText& HeaderPathA() const noexcept { return p_.HeaderPathA; }
  const OptText& HeaderPathB() const noexcept { return p_.HeaderPathB; }
  OptText HeaderNameA() const { return DisplayName(p_.HeaderPathA); }
  OptText HeaderNameB() const { return DisplayName(p_.HeaderPathB); }
  bool CompareByFormula() const;
  bool ConsiderRowGaps() const noexcept { return p_.ConsiderRowGaps; }
  bool ConsiderColumnGaps() const noexcept { return p_.ConsiderColumnGaps; }
  bool SheetFuzzyFellBack() const noexcept { return p_.SheetFuzzyFellBack; }
  const std::shared_ptr<FilePasswordPort>& Passwords() const noexcept { return p_.Passwords; }
  const std::shared_ptr<UseCase::FolderComparisonContext>& Folder() const noexcept { return p_.Folder; }

  // Argument errors of Pairings pass on; nothing changes then.
  void Connect(int aIndex, int bIndex);
  void Disconnect(int aIndex, int bIndex);
  // Splits a matched row; anything else does nothing.
  void Unpair(const PairRowVm* row);

  bool CanPairKinds(const PairRowVm& x, const PairRowVm& y) const;
  // An opposite one-sided row that `dragged` may not be paired with because of kinds.
  bool IsBlockedFor(const PairRowVm& dragged, const PairRowVm& row) const;

  // Prompts for the missing passwords of the row's files, A first; a cancel
  // still goes on to B. Rows are rebuilt at the end. Not re-entered while a
  // run is in progress (CanSetPassword false).
  void SetPassword(const PairRowVm* row);
  bool CanSetPassword() const noexcept { return !settingPassword_; }
  // Forgets the path's password and asks again in retry mode; false when
  // cancelled or when there is no port. Rows are rebuilt.
  bool RenewPasswordAsync(const std::string& path);

  // The file pair's edit in two steps, so that only the reading runs on a
  // worker (see FileEditFetch). Needs a matched row ("row") and a folder.
  FileEditFetch BeginFileEdit(const PairRowVm* row) const;
  std::shared_ptr<UseCase::FileSheetEdit> FinishFileEdit(FileEditFetch& fetch) const;
  // Both steps at once, on the calling thread.
  std::shared_ptr<UseCase::FileSheetEdit> FileEditFor(const PairRowVm* row) const;

  // The alignment editor's model of a matched sheet pair: the current
  // adjustments are taken here, on the user-interface thread; the returned
  // work reads both sheets and may run on a worker.
  std::function<std::shared_ptr<SheetAdjustEditViewModel>()> AdjustEditorReader(const PairRowVm* row) const;
  std::shared_ptr<SheetAdjustEditViewModel> AdjustEditorFor(const PairRowVm* row) const;
  void CommitAdjust(const PairRowVm* row, const Core::Comparison::SheetPairAdjustments* adjustments);

  // Trailing "/" dropped, then the last path component, else the trimmed text.
  static OptText DisplayName(const OptText& path);

 private:
  void BuildRows();
  const PairRowVm& RequireMatched(const PairRowVm* row) const;
  const SheetAdjustPort& RequirePort() const;

  Params p_;
  Pairing pairing_;
  std::vector<PairRowVm> rows_;
  OptText statusMessage_;
  bool settingPassword_ = false;
};

}  // namespace Ruvex::Gui
