#include "RuvexGui/Services/WorkerAwait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <thread>

namespace Ruvex::Gui {

void RunOnWorkerAndWait(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    std::thread(work).join();
    return;
  }
  QEventLoop loop;
  std::thread worker([&] {
    work();
    // Queued: the loop lives on the waiting thread. A quit posted before
    // exec() starts is delivered once it runs.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // Should the loop have ended early (the application quitting), the join
  // still waits for the work; an undelivered quit dies with the loop.
  worker.join();
}

}  // namespace Ruvex::Gui
