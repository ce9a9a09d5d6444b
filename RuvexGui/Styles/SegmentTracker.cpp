#include "RuvexGui/Styles/SegmentTracker.h"

#include <QAbstractButton>
#include <QEvent>

#include "RuvexGui/Styles/StyleClass.h"

namespace Ruvex::Gui {

void SegmentTracker::Track(QWidget* segment) {
  if (segment->findChild<SegmentTracker*>(QString(), Qt::FindDirectChildrenOnly)) return;
  auto* tracker = new SegmentTracker(segment);
  segment->installEventFilter(tracker);
  if (auto* button = qobject_cast<QAbstractButton*>(segment))
    connect(button, &QAbstractButton::toggled, tracker, [segment] { StyleClass::Restyle(segment); });
}

bool SegmentTracker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange) StyleClass::Restyle(static_cast<QWidget*>(watched));
  return QObject::eventFilter(watched, event);
}

}  // namespace Ruvex::Gui
