#pragma once
// The modal window in which the user walks two folder trees level by level
// and pairs their subfolders and files by hand. One window shows one level:
// a one-sided item dragged onto a one-sided item of the same kind on the
// other side pairs them, ✕ splits a pair, the lock enters a password, and the
// pencil drills in: another window of this kind for a subfolder pair, the
// sheet pairing editor for a file pair. Edits go into the level's context at
// once; this window undoes a nested level or file pair that was not
// confirmed, and its opener undoes this level unless the result is true.

#include <memory>
#include <optional>

#include "RuvexGui/ViewModels/TreeEditViewModel.h"
#include "RuvexGui/Views/PairListWindow.h"

namespace Ruvex::Gui {

class TreeEditWindow : public PairListWindow {
  Q_OBJECT
 public:
  static constexpr const char* RowFormat = "ruvex/tree-item-row";
  static constexpr int Width = 680;
  static constexpr int Height = 560;

  explicit TreeEditWindow(QWidget* owner = nullptr);

  void SetDataContext(std::shared_ptr<TreeEditViewModel> vm);
  const std::shared_ptr<TreeEditViewModel>& DataContext() const { return vm_; }
  // True only after OK.
  bool Result() const noexcept { return result_; }

  void OnOpened() override;
  void OnDrillIn(int rowIndex);
  void OnOk() override;
  void OnCancel() override;

  // Shows a window on `vm` modally over `owner`; true after OK.
  static bool Edit(std::shared_ptr<TreeEditViewModel> vm, QWidget* owner);

  void OnRowPressed(RowFrame& row, QMouseEvent* event) override;
  void OnRowDragOver(RowFrame& row, QDragMoveEvent* event) override;
  void OnRowDrop(RowFrame& row, QDropEvent* event) override;

  void done(int result) override;

 protected:
  int RowCount() const override;
  void FillRow(RowFrame& frame, int index) override;

 private:
  struct Drop {
    bool IsFolder;
    int A;
    int B;
  };
  QWidget* SideCell(const TreeItemRowVm& row, bool sideA);
  const TreeItemRowVm* RowAt(int index) const;
  std::optional<Drop> TryResolveDrop(int dragged, int target) const;

  std::shared_ptr<TreeEditViewModel> vm_;
  bool result_ = false;
};

}  // namespace Ruvex::Gui
