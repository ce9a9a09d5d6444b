#include "RuvexGui/App/DialogOwner.h"

#include <QWidget>

namespace Ruvex::Gui {

QWidget* DialogOwnerFrom(QWidget* mainWindow) {
  QWidget* owner = mainWindow;
  while (owner != nullptr) {
    QWidget* next = nullptr;
    for (QObject* child : owner->children()) {
      auto* window = qobject_cast<QWidget*>(child);
      if (window && window->isWindow() && window->isVisible()) next = window;
    }
    if (next == nullptr) break;
    owner = next;
  }
  return owner;
}

}  // namespace Ruvex::Gui
