#pragma once
// Keeps a segment's looks (shadow and semi-bold text when chosen, faded when
// disabled) in step with its state: an event filter on the radio button. The
// segment is as wide as its chosen look needs in either state.

#include <QObject>

class QAbstractButton;
class QWidget;

namespace Ruvex::Gui {

class SegmentTracker : public QObject {
  Q_OBJECT
 public:
  static void Track(QWidget* segment);
  static void ReserveChosenWidth(QAbstractButton& segment);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace Ruvex::Gui
