#pragma once
// The window a new dialog is owned by: starting from the main window, the
// last visible window it owns, repeatedly, so that dialogs stack on the
// topmost open one.

class QWidget;

namespace Ruvex::Gui {

QWidget* DialogOwnerFrom(QWidget* mainWindow);

}  // namespace Ruvex::Gui
