/*
 * Asks for the password of one workbook and returns the typed text, or nothing unless the dialog
 * ends by OK. Prompt builds the window and its view model and blocks in exec(). Typing goes to the
 * model, changes of the model come back through a subscription, and OK takes its answer from the
 * model, not from the box.
 */
#include "RuvexGui/Views/PasswordDialogWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Views/DialogChrome.h"

namespace Ruvex::Gui {

PasswordDialogWindow::PasswordDialogWindow(QWidget* owner)
    : QDialog(owner),
      message_(new QLabel),
      passwordBox_(new QLineEdit),
      error_(new QLabel),
      ok_(DialogChrome::Button("Common.Ok", true)),
      cancel_(DialogChrome::Button("Common.Cancel", false)) {
  DialogChrome::Apply(*this, "Window.Password");
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(10);

  // A file name is text, never markup.
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  stack->addWidget(message_);

  auto* field = new QGridLayout;
  field->setHorizontalSpacing(8);
  field->addWidget(new QLabel(Tr("Password.Label")), 0, 0, Qt::AlignVCenter);
  passwordBox_->setObjectName(QStringLiteral("PasswordBox"));
  passwordBox_->setEchoMode(QLineEdit::Password);
  field->addWidget(passwordBox_, 0, 1);
  field->setColumnStretch(1, 1);
  stack->addLayout(field);

  error_->setWordWrap(true);
  error_->setTextFormat(Qt::PlainText);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(Brushes::Color("DangerBrush").name()));
  error_->setVisible(false);
  stack->addWidget(error_);

  stack->addLayout(DialogChrome::RightAlignedRow({ok_, cancel_}));

  connect(ok_, &QPushButton::clicked, this, Guarded([this] { OnOk(); }));
  connect(cancel_, &QPushButton::clicked, this, Guarded([this] { OnCancel(); }));
  // textEdited fires for the user's edits only, not for setText, so text coming from the model is
  // not sent back to it.
  connect(passwordBox_, &QLineEdit::textEdited, this, Guarded([this](const QString& text) {
            if (model_) model_->SetPassword(ToStdString(text));
          }));
  DialogChrome::FitHeightToContent(*this, Width);
}

PasswordDialogWindow::~PasswordDialogWindow() { Unbind(); }

// Zero means no subscription, so calling this twice is harmless. The callback captures `this` and
// the model is shared, so the destructor has to detach it.
void PasswordDialogWindow::Unbind() {
  if (model_ && subscription_ != 0) model_->Unsubscribe(subscription_);
  subscription_ = 0;
}

void PasswordDialogWindow::SetDataContext(std::shared_ptr<PasswordDialogViewModel> model) {
  Unbind();
  model_ = std::move(model);
  if (!model_) return;
  message_->setText(ToQString(model_->Message()));
  // A missing message and an empty one both count as no error.
  const bool hasError = model_->ErrorMessage() && !model_->ErrorMessage()->empty();
  error_->setText(hasError ? ToQString(*model_->ErrorMessage()) : QString());
  error_->setVisible(hasError);
  passwordBox_->setText(ToQString(model_->Password()));
  subscription_ = model_->SubscribeChanged([this](std::string_view property) {
    if (property != Properties::Password) return;
    const QString text = ToQString(model_->Password());
    // Setting the same text again would move the cursor to the end while the user types in the
    // middle.
    if (passwordBox_->text() != text) passwordBox_->setText(text);
  });
  // The message and the error line change the height needed, so it is fitted again.
  DialogChrome::FitHeightToContent(*this, Width);
}

void PasswordDialogWindow::OnOk() {
  result_ = model_ ? std::optional<std::string>(model_->Password()) : std::nullopt;
  accept();
}

void PasswordDialogWindow::OnCancel() { reject(); }

void PasswordDialogWindow::done(int result) {
  // Escape and the title-bar close arrive here as a rejection and drop any result.
  if (result != QDialog::Accepted) result_.reset();
  QDialog::done(result);
}

void PasswordDialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  passwordBox_->setFocus(Qt::OtherFocusReason);
  // Again once the window manager has activated the window.
  QTimer::singleShot(0, passwordBox_, [box = passwordBox_] { box->setFocus(Qt::OtherFocusReason); });
}

std::optional<std::string> PasswordDialogWindow::Prompt(QWidget* owner, const std::string& path, bool retry) {
  PasswordDialogWindow window(owner);
  window.SetDataContext(std::make_shared<PasswordDialogViewModel>(path, retry));
  window.exec();
  return window.Result();
}

}  // namespace Ruvex::Gui
