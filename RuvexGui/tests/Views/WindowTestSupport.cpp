/*
 * Shows windows on the X server, sends them drag events and measures the pictures and widgets that
 * come out. Screenshot goes through ShowForReal first, and the pixel counters then work on its
 * image with rectangles from AreaOf. OnNextModal has to be called before the code that opens the
 * modal window, because that code may not return until the window closes. ScopedLook switches the
 * whole application's language and style, so a window under test is built and destroyed within its
 * life.
 */
#include "RuvexGui/tests/Views/WindowTestSupport.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Ruvex.Localization/Loc.h"
#include "RuvexGui/App/RuvexApplication.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/RuvexStyle.h"

namespace Ruvex::Gui::Testing {

void ShowForReal(QWidget& window) {
  window.show();
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Let layout, polish and the first paint settle.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // Waits until the server has worked through the requests sent so far, so a picture taken next
  // shows the painted window.
  QApplication::sync();
}

QImage Screenshot(QWidget& window, std::string_view name) {
  ShowForReal(window);
  QScreen* screen = window.screen();
  QImage image = screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  SavePicture(image, name);
  return image;
}

void SavePicture(const QImage& image, std::string_view name) {
  const QString folder = QStringLiteral(RUVEX_GUI_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  image.save(folder + u'/' + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
             QStringLiteral(".png"));
}

// The child has to sit somewhere below the window, as mapTo requires. The rectangle is in widget
// units and fits a picture whose device pixel ratio is 1.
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
    // Waits for another tick while no modal window is up, while it is the outer window itself, or
    // while it isn't visible yet.
    if (!modal || modal == &outer || !modal->isVisible()) return;
    // Stopped before the action runs, as the action may process events itself and a further tick
    // would then call it twice. The timer isn't deleted on the spot because its own signal is
    // being handled.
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
  // A target that accepts with another action counts as a refusal.
  return move.isAccepted() && move.dropAction() == action;
}

void SendDrop(QWidget& target, const QMimeData& data, QPoint at, Qt::DropAction action) {
  QDropEvent drop(QPointF(at), action, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
}

int CountNear(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
  int count = 0;
  // Cutting the area to the picture keeps the pixel reads in range; an area wholly outside gives
  // an empty rectangle and a count of 0. The bottom and right of a QRect are its last pixels, so
  // the loops include them.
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

namespace {

std::string Describe(const QWidget& widget, const QString& text, QSize need) {
  return std::string(widget.metaObject()->className()) + " '" + ToStdString(text) + "' " +
         std::to_string(need.width()) + "x" + std::to_string(need.height()) + " > " + std::to_string(widget.width()) +
         "x" + std::to_string(widget.height());
}

}  // namespace

std::vector<std::string> ClippedTexts(QWidget& window) {
  window.ensurePolished();
  std::vector<std::string> clipped;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&window)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->text().isEmpty()) continue;
      if (label->wordWrap()) {
        // Wrapping trades width for height, so the height is asked for at the label's present
        // width. Without margins, a text that needs 3 lines of 17 pixels there must have a label
        // at least 51 high.
        const QSize need(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
        if (need.width() > label->width() || need.height() > label->height())
          clipped.push_back(Describe(*label, label->text(), need));
      } else if (const QSize need = label->sizeHint();
                 need.width() > label->width() || need.height() > label->height()) {
        clipped.push_back(Describe(*label, label->text(), need));
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->text().isEmpty()) continue;
      if (const QSize need = button->sizeHint(); need.width() > button->width() || need.height() > button->height())
        clipped.push_back(Describe(*button, button->text(), need));
    }
  }
  return clipped;
}

QString ServerTitle(const QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return {};
  xcb_connection_t* connection = x11->connection();
  const auto atom = [connection](const char* name) {
    // Replies from xcb are allocated with malloc, so free is their deleter.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  };
  const xcb_atom_t name = atom("_NET_WM_NAME"), utf8 = atom("UTF8_STRING");
  // The 4096 counts units of four bytes, so titles up to 16,384 bytes come back whole.
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), name, utf8, 0, 4096),
          nullptr),
      &std::free);
  if (!reply) return {};
  // The value has no terminating zero, so its length in bytes goes along.
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

ScopedLook::ScopedLook(std::string_view language) {
  Localization::Loc::SetLanguage(language);
  RuvexStyle::Apply(*qApp, language);
  if (auto* app = qobject_cast<RuvexApplication*>(qApp)) app->LoadQtTranslations(language);
}

ScopedLook::~ScopedLook() {
  // Goes back to English whatever was set before, so one look inside another doesn't bring the
  // outer one back.
  Localization::Loc::SetLanguage("en");
  RuvexStyle::Apply(*qApp, "en");
  if (auto* app = qobject_cast<RuvexApplication*>(qApp)) app->LoadQtTranslations("en");
}

}  // namespace Ruvex::Gui::Testing
