/*
 * Asks one modal question and gives its outcome as a bool. Ask sets the text, runs exec and then
 * reads the answer; the buttons end the dialog through accept or reject, and both pass through
 * done, which records it.
 */
#include "RuvexGui/Views/ConfirmDialogWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Views/DialogChrome.h"

namespace Ruvex::Gui {

ConfirmDialogWindow::ConfirmDialogWindow(QWidget* owner)
    : QDialog(owner),
      message_(new QLabel),
      yes_(DialogChrome::Button("Common.Yes", true)),
      no_(DialogChrome::Button("Common.No", false)) {
  DialogChrome::Apply(*this, "Window.Confirm");
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(14);
  message_->setObjectName(QStringLiteral("MessageText"));
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  stack->addWidget(message_);
  stack->addLayout(DialogChrome::RightAlignedRow({yes_, no_}));
  connect(yes_, &QPushButton::clicked, this, Guarded([this] { OnYes(); }));
  connect(no_, &QPushButton::clicked, this, Guarded([this] { OnNo(); }));
  DialogChrome::FitHeightToContent(*this, Width);
}

void ConfirmDialogWindow::SetMessage(const QString& message) {
  message_->setText(message);
  // The size is fixed, so a text that wraps to more lines needs a new height.
  DialogChrome::FitHeightToContent(*this, Width);
}

void ConfirmDialogWindow::OnYes() { accept(); }

void ConfirmDialogWindow::OnNo() { reject(); }

// Escape and the title bar arrive here as Rejected, so answer_ becomes true for Accepted alone.
void ConfirmDialogWindow::done(int result) {
  answer_ = result == QDialog::Accepted;
  QDialog::done(result);
}

bool ConfirmDialogWindow::Ask(QWidget* owner, const QString& message) {
  ConfirmDialogWindow window(owner);
  window.SetMessage(message);
  window.exec();
  return window.Answer();
}

}  // namespace Ruvex::Gui
