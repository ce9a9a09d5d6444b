/*
 * Shows one message in a modal dialog with a single OK button. Show covers the whole life of the
 * dialog: it builds the window on the stack, sets the text and any title the caller gave, then
 * blocks in exec until the user closes it. The needed height depends on the wrapped text, so both
 * the constructor and SetMessage fit it at the fixed width.
 */
#include "RuvexGui/Views/MessageDialogWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Views/DialogChrome.h"

namespace Ruvex::Gui {

MessageDialogWindow::MessageDialogWindow(QWidget* owner)
    : QDialog(owner), message_(new QLabel), ok_(DialogChrome::Button("Common.Ok", true)) {
  DialogChrome::Apply(*this, "Window.Error");
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(14);
  message_->setObjectName(QStringLiteral("MessageText"));
  message_->setWordWrap(true);
  // Plain text keeps markup characters in a message literal; Qt's automatic detection could render
  // them as rich text.
  message_->setTextFormat(Qt::PlainText);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stack->addWidget(message_);
  // OK is also the cancel button: Escape rejects, which closes the dialog alike.
  stack->addLayout(DialogChrome::RightAlignedRow({ok_}));
  connect(ok_, &QPushButton::clicked, this, Guarded([this] { OnOk(); }));
  DialogChrome::FitHeightToContent(*this, Width);
}

void MessageDialogWindow::SetMessage(const QString& message) {
  message_->setText(message);
  DialogChrome::FitHeightToContent(*this, Width);
}

void MessageDialogWindow::SetTitle(const QString& title) { setWindowTitle(title); }

void MessageDialogWindow::OnOk() { accept(); }

void MessageDialogWindow::Show(QWidget* owner, const QString& message, const std::optional<QString>& title) {
  MessageDialogWindow window(owner);
  window.SetMessage(message);
  if (title) window.SetTitle(*title);
  window.exec();
}

}  // namespace Ruvex::Gui
