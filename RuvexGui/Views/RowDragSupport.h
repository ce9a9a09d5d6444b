#pragma once
// What the two pairing list windows share for dragging a one-sided row onto
// a one-sided row of the other side: the row's root frame, which hands its
// pointer and drag events to its window; the in-process drag data, which
// carries the row's position in the model's rows and is known only to this
// process (data of any other kind is ignored); and the auto-scroll of the
// list while a drag is near its top or bottom edge.

#include <QFrame>
#include <QMimeData>
#include <functional>

class QScrollArea;

namespace Ruvex::Gui {

class RowFrame;

class RowEvents {
 public:
  virtual ~RowEvents() = default;
  virtual void OnRowPressed(RowFrame& row, QMouseEvent* event) = 0;
  virtual void OnRowDragOver(RowFrame& row, QDragMoveEvent* event) = 0;
  virtual void OnRowDragLeave(RowFrame& row) = 0;
  virtual void OnRowDrop(RowFrame& row, QDropEvent* event) = 0;
};

// The root of one row ("rowRoot"), accepting drops.
class RowFrame : public QFrame {
  Q_OBJECT
 public:
  RowFrame(int rowIndex, RowEvents& events, QWidget* parent = nullptr);
  int RowIndex() const noexcept { return rowIndex_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int rowIndex_;
  RowEvents& events_;
};

// Drag data of one row, in a format private to the process.
class RowDragData : public QMimeData {
  Q_OBJECT
 public:
  RowDragData(QString format, int rowIndex);
  int RowIndex() const noexcept { return rowIndex_; }
  // The dragged row of `data` when it carries this format, else -1.
  static int RowIndexOf(const QMimeData* data, const QString& format);

 private:
  int rowIndex_;
};

// Starts a drag; the default runs the toolkit's drag with "move" only and
// returns when it has ended. Tests replace it.
using RowDragStarter = std::function<void(QWidget& source, QMimeData* data)>;
RowDragStarter DefaultRowDragStarter();

// One step per drag-over: 18 up when the pointer is within 40 of the list's
// top, 18 down within 40 of its bottom.
void AutoScrollDuringDrag(QScrollArea& list, QPoint pointerInList);

}  // namespace Ruvex::Gui
