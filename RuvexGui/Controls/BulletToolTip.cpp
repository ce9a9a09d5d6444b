#include "RuvexGui/Controls/BulletToolTip.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include "RuvexGui/Controls/BulletText.h"

namespace Ruvex::Gui {

namespace {
// As long as Qt keeps a tool tip of a few lines on screen.
constexpr int ShownMilliseconds = 10000;
}  // namespace

BulletToolTip* BulletToolTip::Attach(QWidget* target, std::string text) {
  return new BulletToolTip(target, std::move(text));
}

BulletToolTip::BulletToolTip(QWidget* target, std::string text)
    : QObject(target), target_(target), text_(std::move(text)) {
  target_->installEventFilter(this);
  hideTimer_.setSingleShot(true);
  connect(&hideTimer_, &QTimer::timeout, this, &BulletToolTip::Hide);
}

QFrame* BulletToolTip::Popup() const { return popup_ && popup_->isVisible() ? popup_.data() : nullptr; }

void BulletToolTip::Hide() {
  hideTimer_.stop();
  if (popup_) popup_->hide();
}

void BulletToolTip::ShowAt(const QPoint& globalPosition) {
  if (!popup_) {
    // A window of its own over the target's window, in the tool tip's colours.
    popup_ = new QFrame(target_->window(), Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
    popup_->setObjectName(QStringLiteral("BulletToolTip"));
    popup_->setFrameShape(QFrame::Box);
    popup_->setForegroundRole(QPalette::ToolTipText);
    popup_->setBackgroundRole(QPalette::ToolTipBase);
    popup_->setAutoFillBackground(true);
    popup_->setPalette(QToolTip::palette());
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(6, 4, 6, 4);
    content_ = new BulletText;
    content_->SetText(text_);
    layout->addWidget(content_);
    popup_->setMaximumWidth(MaxWidth);
  }
  popup_->adjustSize();
  QPoint at = globalPosition + QPoint(2, 16);
  if (const QScreen* screen = QGuiApplication::screenAt(globalPosition)) {
    const QRect room = screen->availableGeometry();
    at.setX(std::min(at.x(), room.right() - popup_->width()));
    if (at.y() + popup_->height() > room.bottom()) at.setY(globalPosition.y() - popup_->height() - 4);
  }
  popup_->move(at);
  popup_->show();
  hideTimer_.start(ShownMilliseconds);
}

bool BulletToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_) {
    switch (event->type()) {
      case QEvent::ToolTip:
        ShowAt(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
      case QEvent::Leave:
      case QEvent::Hide:
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
        Hide();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Ruvex::Gui
