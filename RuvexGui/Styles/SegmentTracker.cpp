#include "RuvexGui/Styles/SegmentTracker.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <algorithm>

#include "RuvexGui/Styles/StyleClass.h"

namespace Ruvex::Gui {

void SegmentTracker::Track(QWidget* segment) {
  if (segment->findChild<SegmentTracker*>(QString(), Qt::FindDirectChildrenOnly)) return;
  auto* tracker = new SegmentTracker(segment);
  segment->installEventFilter(tracker);
  if (auto* button = qobject_cast<QAbstractButton*>(segment)) {
    connect(button, &QAbstractButton::toggled, tracker, [segment] { StyleClass::Restyle(segment); });
    ReserveChosenWidth(*button);
  }
}

// A chosen segment's text is semi-bold and so wider: the segment keeps that
// width whether chosen or not, so that choosing one moves nothing.
void SegmentTracker::ReserveChosenWidth(QAbstractButton& segment) {
  segment.ensurePolished();
  QFont chosen = segment.font();
  chosen.setWeight(QFont::DemiBold);
  const int extra = segment.sizeHint().width() - segment.fontMetrics().horizontalAdvance(segment.text());
  const int width = QFontMetrics(chosen).horizontalAdvance(segment.text()) + std::max(0, extra);
  segment.setMinimumWidth(std::max(segment.minimumWidth(), width));
}

bool SegmentTracker::eventFilter(QObject* watched, QEvent* event) {
  auto* segment = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::EnabledChange:
      StyleClass::Restyle(segment);
      break;
    // The focus ring shows only when the keyboard brought the focus.
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      StyleClass::Set(segment, "focusVisible", reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
      break;
    }
    case QEvent::FocusOut:
      StyleClass::Set(segment, "focusVisible", false);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Ruvex::Gui
