#pragma once
// Keeps a segment's effects (shadow when chosen, faded when disabled) in step
// with its state: an event filter on the radio button.

#include <QObject>

class QWidget;

namespace Ruvex::Gui {

class SegmentTracker : public QObject {
  Q_OBJECT
 public:
  static void Track(QWidget* segment);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace Ruvex::Gui
