#include "RuvexGui/Views/UpdateNoticeWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Views/DialogChrome.h"

namespace Ruvex::Gui {

UpdateNoticeWindow::UpdateNoticeWindow(QWidget* owner)
    : QDialog(owner),
      message_(new QLabel),
      whatsNew_(DialogChrome::Button("Update.WhatsNewButton", true, 0)),
      close_(DialogChrome::Button("Common.Close", false)) {
  DialogChrome::Apply(*this, "Window.UpdateNotice");
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(14);
  message_->setObjectName(QStringLiteral("MessageText"));
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  stack->addWidget(message_);
  whatsNew_->setObjectName(QStringLiteral("WhatsNewButton"));
  whatsNew_->setVisible(false);
  stack->addLayout(DialogChrome::RightAlignedRow({whatsNew_, close_}));
  connect(whatsNew_, &QPushButton::clicked, this, Guarded([this] { OnOpenWhatsNew(); }));
  connect(close_, &QPushButton::clicked, this, Guarded([this] { OnClose(); }));
  DialogChrome::FitHeightToContent(*this, Width);
}

void UpdateNoticeWindow::SetMessage(const QString& message) {
  message_->setText(message);
  DialogChrome::FitHeightToContent(*this, Width);
}

void UpdateNoticeWindow::SetWhatsNew(std::optional<std::string> url, Opener opener) {
  whatsNewUrl_ = std::move(url);
  whatsNewOpener_ = std::move(opener);
  whatsNew_->setVisible(whatsNewUrl_ && !whatsNewUrl_->empty());
  DialogChrome::FitHeightToContent(*this, Width);
}

void UpdateNoticeWindow::OnOpenWhatsNew() {
  // Closed first: a failure to open ends in a warning over the window below.
  accept();
  if (whatsNewUrl_ && !whatsNewUrl_->empty() && whatsNewOpener_) whatsNewOpener_(*whatsNewUrl_);
}

void UpdateNoticeWindow::OnClose() { reject(); }

void UpdateNoticeWindow::Show(QWidget* owner, const UpdateNoticeContent& content, Opener opener) {
  UpdateNoticeWindow window(owner);
  window.SetMessage(ToQString(content.Message));
  window.SetWhatsNew(content.Link, std::move(opener));
  window.exec();
}

}  // namespace Ruvex::Gui
