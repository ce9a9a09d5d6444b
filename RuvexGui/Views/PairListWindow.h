#pragma once
// The base of the two pairing list windows (sheets or files of two sides,
// and one level of two folder trees): the shared layout, the rows rebuilt
// whenever the model announces "Rows", the status line, the drop-target
// highlight, the start of a row drag, and the busy and closed flags that keep
// nested editors to one at a time and silence work that ends after closing.

#include <QDialog>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RuvexGui/ViewModels/ViewModelBase.h"
#include "RuvexGui/Views/RowDragSupport.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace Ruvex::Gui {

class PairListWindow : public QDialog, public RowEvents {
  Q_OBJECT
 public:
  ~PairListWindow() override;

  QScrollArea* ListScroll() const { return listScroll_; }
  // The row roots in row order.
  const std::vector<RowFrame*>& RowFrames() const { return frames_; }
  void SetDragStarter(RowDragStarter starter) { dragStarter_ = std::move(starter); }
  bool IsBusy() const noexcept { return busy_; }
  bool IsClosed() const noexcept { return closed_; }

  // Once, right after the window is first shown.
  virtual void OnOpened() = 0;
  virtual void OnOk() = 0;
  virtual void OnCancel() = 0;

  void OnRowDragLeave(RowFrame& row) override;
  void done(int result) override;

 protected:
  struct Look {
    std::string_view TitleKey;
    QSize Size;
    QSize MinimumSize;
    const char* RowFormat;
    // Return answers OK and Escape Cancel; otherwise neither key ends the window.
    bool KeysBound;
  };
  PairListWindow(QWidget* owner, const Look& look);

  // Follows the model's "Rows" and "StatusMessage" announcements.
  void Observe(std::shared_ptr<ViewModelBase> vm, std::function<std::optional<std::string>()> status);
  virtual int RowCount() const = 0;
  // Fills a new row root with the cells and buttons of row `index`.
  virtual void FillRow(RowFrame& frame, int index) = 0;
  void ReplaceRows();

  void StartRowDrag(RowFrame& frame);
  // The dragged row of this window's format, or -1.
  int DraggedRow(const QDropEvent& event) const;
  void AnswerDrag(QDragMoveEvent& event, RowFrame& frame, bool canDrop);
  void SetDropTarget(RowFrame* target);

  // Runs a nested editor's handler unless one is already under way.
  template <class F>
  void RunExclusive(F&& handler) {
    if (busy_) return;
    busy_ = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{busy_};
    handler();
  }

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  QLabel* description_ = nullptr;
  QWidget* headers_ = nullptr;

 private:
  QScrollArea* listScroll_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QLabel* status_ = nullptr;
  QString rowFormat_;
  bool keysBound_;
  std::shared_ptr<ViewModelBase> observed_;
  std::size_t subscription_ = 0;
  std::vector<RowFrame*> frames_;
  RowFrame* dropTarget_ = nullptr;
  RowDragStarter dragStarter_;
  bool busy_ = false;
  bool closed_ = false;
  bool opened_ = false;
};

}  // namespace Ruvex::Gui
