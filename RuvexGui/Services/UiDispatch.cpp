/*
 * Passes work to the application object's thread through Qt's event loop, or runs it directly when
 * no such object exists.
 */
#include "RuvexGui/Services/UiDispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace Ruvex::Gui {

bool OnUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void PostToUi(std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    work();
    return;
  }
  // Queued even when called on that thread, so the work never runs inside the caller.
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void PostToUiAfter(std::chrono::milliseconds delay, std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    // The delay is not waited for here.
    work();
    return;
  }
  QTimer::singleShot(delay, app, std::move(work));
}

}  // namespace Ruvex::Gui
