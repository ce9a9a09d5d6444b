#pragma once
// The modal window in which the user walks two folder trees level by level
// and pairs their subfolders and files by hand. One window shows one level:
// a one-sided item dragged onto a one-sided item of the same kind on the
// other side pairs them, ✕ splits a pair, the lock enters a password, and the
// pencil drills in: another window of this kind for a subfolder pair, the
// sheet pairing editor for a file pair. Edits go into the level's context at
// once; this window undoes a nested level or file pair that was not
// confirmed, and its opener undoes this level unless the result is true.

#include <QDialog>
#include <memory>
#include <vector>

#include "RuvexGui/ViewModels/TreeEditViewModel.h"
#include "RuvexGui/Views/RowDragSupport.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace Ruvex::Gui {

class TreeEditWindow : public QDialog, public RowEvents {
  Q_OBJECT
 public:
  static constexpr const char* RowFormat = "ruvex/tree-item-row";
  static constexpr int Width = 680;
  static constexpr int Height = 560;

  explicit TreeEditWindow(QWidget* owner = nullptr);
  ~TreeEditWindow() override;

  void SetDataContext(std::shared_ptr<TreeEditViewModel> vm);
  const std::shared_ptr<TreeEditViewModel>& DataContext() const { return vm_; }
  // True only after OK.
  bool Result() const noexcept { return result_; }
  bool IsBusy() const noexcept { return busy_; }

  QScrollArea* ListScroll() const { return listScroll_; }
  const std::vector<RowFrame*>& RowFrames() const { return frames_; }
  void SetDragStarter(RowDragStarter starter) { dragStarter_ = std::move(starter); }

  void OnOpened();
  void OnDrillIn(int rowIndex);
  void OnOk();
  void OnCancel();

  // Shows a window on `vm` modally over `owner`; true after OK.
  static bool Edit(std::shared_ptr<TreeEditViewModel> vm, QWidget* owner);

  void OnRowPressed(RowFrame& row, QMouseEvent* event) override;
  void OnRowDragOver(RowFrame& row, QDragMoveEvent* event) override;
  void OnRowDragLeave(RowFrame& row) override;
  void OnRowDrop(RowFrame& row, QDropEvent* event) override;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Drop {
    bool IsFolder;
    int A;
    int B;
  };
  void InitializeComponent();
  void RebuildRows();
  QWidget* SideCell(const TreeItemRowVm& row, bool sideA);
  const TreeItemRowVm* RowAt(int index) const;
  std::optional<Drop> TryResolveDrop(int dragged, int target) const;
  void SetDropTarget(RowFrame* target);

  std::shared_ptr<TreeEditViewModel> vm_;
  std::size_t subscription_ = 0;
  bool result_ = false;
  QWidget* headers_ = nullptr;
  QScrollArea* listScroll_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QLabel* status_ = nullptr;
  std::vector<RowFrame*> frames_;
  RowFrame* dropTarget_ = nullptr;
  RowDragStarter dragStarter_;
  bool busy_ = false;
  bool closed_ = false;
  bool opened_ = false;
};

}  // namespace Ruvex::Gui
