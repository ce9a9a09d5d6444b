#include "RuvexGui/tests/Views/WindowTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace Ruvex::Gui::Testing {

void ShowForReal(QWidget& window) {
  window.show();
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Let layout, polish and the first paint settle.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  QApplication::sync();
}

QImage Screenshot(QWidget& window, std::string_view name) {
  ShowForReal(window);
  QScreen* screen = window.screen();
  QImage image = screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = QStringLiteral(RUVEX_GUI_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  image.save(folder + u'/' + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
             QStringLiteral(".png"));
  return image;
}

QRect AreaOf(const QWidget& window, const QWidget& child) {
  return QRect(child.mapTo(&window, QPoint(0, 0)), child.size());
}

QPushButton* ButtonNamed(QWidget& window, const QString& text) {
  for (auto* button : window.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

void OnNextModal(QWidget& outer, std::function<void(QWidget& modal)> act) {
  auto* timer = new QTimer(&outer);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &outer, act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &outer || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*modal);
  });
  timer->start();
}

bool SendDragOver(QWidget& target, const QMimeData& data, QPoint at, Qt::DropAction action) {
  QDragEnterEvent enter(at, action, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  QDragMoveEvent move(at, action, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &move);
  return move.isAccepted() && move.dropAction() == action;
}

void SendDrop(QWidget& target, const QMimeData& data, QPoint at, Qt::DropAction action) {
  QDropEvent drop(QPointF(at), action, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
}

int CountNear(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - color.red()) <= tolerance && std::abs(pixel.green() - color.green()) <= tolerance &&
          std::abs(pixel.blue() - color.blue()) <= tolerance)
        ++count;
    }
  return count;
}

int CountDark(const QImage& image, const QRect& area, int level) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (qGray(image.pixel(x, y)) < level) ++count;
  return count;
}

}  // namespace Ruvex::Gui::Testing
