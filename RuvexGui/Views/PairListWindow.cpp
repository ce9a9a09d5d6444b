/*
 * Runs a dialog whose row frames mirror a view model. Observe subscribes to it: a change of Rows
 * rebuilds every frame through RowCount and FillRow, and a change of StatusMessage refreshes the
 * status line. Drags start from a frame, carry its row index and mark at most one frame as the
 * drop target. Two flags guard the lifetime: OnOpened is scheduled once, and not run after the
 * dialog has ended.
 */
#include "RuvexGui/Views/PairListWindow.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/PairListParts.h"

namespace Ruvex::Gui {

PairListWindow::PairListWindow(QWidget* owner, const Look& look)
    : QDialog(owner),
      rowFormat_(QString::fromLatin1(look.RowFormat)),
      keysBound_(look.KeysBound),
      dragStarter_(DefaultRowDragStarter()) {
  setObjectName(QStringLiteral("Root"));
  DialogChrome::Apply(*this, look.TitleKey);
  resize(look.Size);
  setMinimumSize(look.MinimumSize);
  const auto parts = PairListParts::BuildListWindow(*this, look.KeysBound);
  description_ = parts.Description;
  headers_ = parts.Headers;
  listScroll_ = parts.List;
  rowsLayout_ = parts.Rows;
  status_ = parts.Status;
  connect(parts.Ok, &QPushButton::clicked, this, Guarded([this] { OnOk(); }));
  connect(parts.Cancel, &QPushButton::clicked, this, Guarded([this] { OnCancel(); }));
}

PairListWindow::~PairListWindow() {
  // The subscription captures `this`, and the shared view model may outlive the window, so a later
  // change would call into a destroyed object.
  if (observed_) observed_->Unsubscribe(subscription_);
}

void PairListWindow::Observe(std::shared_ptr<ViewModelBase> vm, std::function<std::optional<std::string>()> status) {
  if (observed_) observed_->Unsubscribe(subscription_);
  observed_ = std::move(vm);
  if (!observed_) return;
  subscription_ = observed_->SubscribeChanged([this, status](std::string_view property) {
    if (property == Properties::Rows) ReplaceRows();
    if (property == Properties::StatusMessage) PairListParts::ShowStatus(*status_, status());
  });
  // Changes made before the subscription are not announced again, so the current state is drawn
  // once here.
  ReplaceRows();
  PairListParts::ShowStatus(*status_, status());
}

void PairListWindow::ReplaceRows() {
  // Old rows go later: a click handler may still be running in one of them.
  for (RowFrame* frame : frames_) {
    rowsLayout_->removeWidget(frame);
    frame->hide();
    frame->deleteLater();
  }
  frames_.clear();
  // The old target was one of the frames now queued for deletion, so the pointer must not survive
  // the rebuild.
  dropTarget_ = nullptr;
  const int count = RowCount();
  for (int i = 0; i < count; ++i) {
    auto* frame = new RowFrame(i, *this);
    FillRow(*frame, i);
    // The old frames have left the layout, so indexes start at 0 again. Inserting at `i` keeps the
    // closing stretch last: three rows take 0 to 2 and the stretch moves to 3.
    rowsLayout_->insertWidget(i, frame);
    frames_.push_back(frame);
  }
}

void PairListWindow::StartRowDrag(RowFrame& frame) {
  dragStarter_(frame, new RowDragData(rowFormat_, frame.RowIndex()));
}

int PairListWindow::DraggedRow(const QDropEvent& event) const {
  return RowDragData::RowIndexOf(event.mimeData(), rowFormat_);
}

void PairListWindow::AnswerDrag(QDragMoveEvent& event, RowFrame& frame, bool canDrop) {
  // Scrolling comes before the verdict, so the list also moves while the pointer is over a row
  // that refuses the drop.
  AutoScrollDuringDrag(*listScroll_, frame.mapTo(listScroll_, event.position().toPoint()));
  if (canDrop) {
    event.setDropAction(Qt::MoveAction);
    event.accept();
  } else {
    event.setDropAction(Qt::IgnoreAction);
    event.ignore();
  }
  SetDropTarget(canDrop ? &frame : nullptr);
}

void PairListWindow::SetDropTarget(RowFrame* target) {
  // Drag moves arrive in quick succession; an unchanged target needs no restyling.
  if (target == dropTarget_) return;
  if (dropTarget_) StyleClass::Remove(dropTarget_, "dropTarget");
  dropTarget_ = target;
  if (dropTarget_) StyleClass::Add(dropTarget_, "dropTarget");
}

void PairListWindow::OnRowDragLeave(RowFrame&) { SetDropTarget(nullptr); }

void PairListWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  // The zero timer runs OnOpened from the event loop, after this show event has returned. The
  // dialog may have ended by then, hence the check.
  QTimer::singleShot(0, this, Guarded([this] {
                       if (!closed_) OnOpened();
                     }));
}

void PairListWindow::keyPressEvent(QKeyEvent* event) {
  // Escape would reject the dialog on its own: a key must not end a pairing session.
  if (!keysBound_ && event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PairListWindow::done(int result) {
  // Accepting and rejecting both pass through here. The flag is set first, so code triggered by
  // the base call already sees the window as closed.
  closed_ = true;
  QDialog::done(result);
}

}  // namespace Ruvex::Gui
