#pragma once
// The modal window in which the user pairs by hand the sheets of two
// workbooks or the workbook files of two folders. Rows side by side (A left,
// B right); a one-sided row dragged onto a one-sided row of the other side
// pairs them, rows its kind forbids are dimmed while the drag lasts. Per-row
// buttons split a pair, enter a password, and open the nested editors: the
// sheet pairing inside a file pair (another window of this kind) and the
// alignment editor of a sheet pair. The result is the final pairing (OK) or
// nothing (Cancel, title-bar close).
//
// Nested editors are prepared on a worker while this window stays usable; a
// busy flag lets only one be prepared or shown at a time, and once the window
// has closed a late preparation opens nothing and reports nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "RuvexGui/ViewModels/PairingEditViewModel.h"
#include "RuvexGui/Views/PairListWindow.h"

namespace Ruvex::Gui {

class PairingEditWindow : public PairListWindow {
  Q_OBJECT
 public:
  static constexpr const char* RowFormat = "ruvex/sheet-pair-row";
  static constexpr int Width = 640;
  static constexpr int Height = 520;

  explicit PairingEditWindow(QWidget* owner = nullptr);

  void SetDataContext(std::shared_ptr<PairingEditViewModel> vm);
  const std::shared_ptr<PairingEditViewModel>& DataContext() const { return vm_; }
  // Present only after OK.
  const std::optional<Core::Matching::Pairing>& Result() const { return result_; }

  void OnOpened() override;
  void OnSheetEdit(int rowIndex);
  void OnAdjustEdit(int rowIndex);
  void OnOk() override;
  void OnCancel() override;

  // Opening the sheet pairing of one file pair from a list window: gets the
  // pair's edit (the read on a worker, one renewed prompt for a remembered
  // password that no longer opens a file), shows a nested window on its
  // sheets, and keeps its pairing on OK or puts the edit back otherwise.
  // Failures are thrown; nothing opens once `IsClosed` answers true.
  struct FilePairEdit {
    std::function<FileEditFetch()> Begin;
    std::function<std::shared_ptr<UseCase::FileSheetEdit>(FileEditFetch&)> Finish;
    std::function<bool(const std::string& path)> RenewPassword;
    std::shared_ptr<FilePasswordPort> Passwords;
    std::function<bool()> IsClosed;
    std::string PathA;
    std::string PathB;
    bool ConsiderRowGaps = true;
    bool ConsiderColumnGaps = true;
    bool ReadFormulas = false;
    QWidget* Owner = nullptr;
  };
  static void EditSheetsOfFilePair(const FilePairEdit& call);

  // Shows a window on `vm` modally over `owner`; nothing when cancelled.
  static std::optional<Core::Matching::Pairing> Edit(std::shared_ptr<PairingEditViewModel> vm, QWidget* owner);

  void OnRowPressed(RowFrame& row, QMouseEvent* event) override;
  void OnRowDragOver(RowFrame& row, QDragMoveEvent* event) override;
  void OnRowDrop(RowFrame& row, QDropEvent* event) override;

  void done(int result) override;

 protected:
  int RowCount() const override;
  void FillRow(RowFrame& frame, int index) override;

 private:
  QWidget* SideCell(const PairRowVm& row, bool sideA);
  const PairRowVm* RowAt(int index) const;
  bool CanDrop(int dragged, int target) const;
  bool IsKindMismatch(int dragged, int target) const;
  void MarkBlockedRows(const PairRowVm* dragged);
  void ClearKindMismatchMessage();

  std::shared_ptr<PairingEditViewModel> vm_;
  std::optional<Core::Matching::Pairing> result_;
};

}  // namespace Ruvex::Gui
