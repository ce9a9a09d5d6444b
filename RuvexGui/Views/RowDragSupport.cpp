/*
 * Turns the mouse and drag events of a row into RowEvents calls, carries the row index in the drag
 * data, and scrolls the list during a drag. A press leads the window to start a drag with a
 * RowDragData; the frames under the pointer then report moves and the drop, and RowIndexOf
 * recovers the index.
 */
#include "RuvexGui/Views/RowDragSupport.h"

#include <QDrag>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Styles/StyleClass.h"

namespace Ruvex::Gui {

RowFrame::RowFrame(int rowIndex, RowEvents& events, QWidget* parent)
    : QFrame(parent), rowIndex_(rowIndex), events_(events) {
  StyleClass::Add(this, "rowRoot");
  setAcceptDrops(true);
}

void RowFrame::mousePressEvent(QMouseEvent* event) {
  Guarded([this, event] { events_.OnRowPressed(*this, event); })();
}

void RowFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Accepted so that the moves that follow come here; each move decides about the drop.
  event->accept();
}

void RowFrame::dragMoveEvent(QDragMoveEvent* event) {
  Guarded([this, event] { events_.OnRowDragOver(*this, event); })();
}

void RowFrame::dragLeaveEvent(QDragLeaveEvent* event) {
  Guarded([this] { events_.OnRowDragLeave(*this); })();
  event->accept();
}

void RowFrame::dropEvent(QDropEvent* event) {
  Guarded([this, event] { events_.OnRowDrop(*this, event); })();
}

RowDragData::RowDragData(QString format, int rowIndex) : rowIndex_(rowIndex) {
  // Present under the format, so that hasFormat answers (an empty value would
  // not count); the object itself is what is read.
  setData(format, QByteArray::number(rowIndex));
}

int RowDragData::RowIndexOf(const QMimeData* data, const QString& format) {
  // The cast fails for data that came from another process, even under the same format name.
  const auto* row = qobject_cast<const RowDragData*>(data);
  return row && row->hasFormat(format) ? row->RowIndex() : -1;
}

RowDragStarter DefaultRowDragStarter() {
  return [](QWidget& source, QMimeData* data) {
    // The drag takes ownership of `data`, and exec() returns only when the drag is over.
    auto* drag = new QDrag(&source);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
  };
}

void AutoScrollDuringDrag(QScrollArea& list, QPoint pointerInList) {
  constexpr int Edge = 40;
  constexpr int Step = 18;
  QScrollBar* bar = list.verticalScrollBar();
  // In a list 400 high, y = 30 scrolls up and y = 370 scrolls down, being above 360. From a value
  // of 10 a step up stops at 0; at the bottom setValue itself keeps to the maximum.
  if (pointerInList.y() < Edge)
    bar->setValue(std::max(bar->value() - Step, 0));
  else if (pointerInList.y() > list.height() - Edge)
    bar->setValue(bar->value() + Step);
}

}  // namespace Ruvex::Gui
