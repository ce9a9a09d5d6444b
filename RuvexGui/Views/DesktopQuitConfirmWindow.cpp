/*
 * Puts a warning with a title and a body before the user and reports whether the confirm button
 * was pressed. Ask builds the window, blocks in exec and reads the answer that done stored; both
 * buttons reach done through accept or reject.
 */
#include "RuvexGui/Views/DesktopQuitConfirmWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/Icons.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/DialogChrome.h"

namespace Ruvex::Gui {

DesktopQuitConfirmWindow::DesktopQuitConfirmWindow(QWidget* owner)
    : QDialog(owner),
      cancel_(DialogChrome::Button("Common.Cancel", false, 0)),
      ok_(DialogChrome::Button("AiLink.Quit.Ok", true, 0)) {
  DialogChrome::Apply(*this, "AiLink.Title.Desktop");
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(12);

  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* icon = new QLabel;
  // Drawn for the screen's pixel ratio, so the icon keeps its 16 px layout size and stays sharp on
  // scaled displays.
  icon->setPixmap(Icons::Pixmap("IconInfo", Brushes::Color("WarnBrush"), 16, devicePixelRatioF()));
  icon->setFixedSize(16, 16);
  head->addWidget(icon, 0, Qt::AlignTop);
  auto* title = new QLabel(Tr("AiLink.Quit.Title"));
  title->setObjectName(QStringLiteral("QuitTitle"));
  title->setWordWrap(true);
  title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
  head->addWidget(title, 1);
  stack->addLayout(head);

  auto* body = new QLabel(Tr("AiLink.Quit.Body"));
  body->setObjectName(QStringLiteral("QuitBody"));
  body->setWordWrap(true);
  body->setTextFormat(Qt::PlainText);
  StyleClass::Add(body, "desc");
  // Takes exactly 7 bytes, the length of a #rrggbb colour; with the length given, no closing null
  // is needed.
  body->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromUtf8(Brushes::Hex("InkBrush").data(), 7)));
  stack->addWidget(body);

  // A minimum only: a longer translation still widens the button.
  cancel_->setMinimumWidth(88);
  cancel_->setStyleSheet(QStringLiteral("padding: 5px 16px;"));
  ok_->setStyleSheet(QStringLiteral("padding: 5px 18px;"));
  auto* row = DialogChrome::RightAlignedRow({cancel_, ok_});
  // Adds to the stack's spacing of 12, leaving 24 px between the body and the buttons.
  row->setContentsMargins(0, 12, 0, 0);
  stack->addLayout(row);
  connect(cancel_, &QPushButton::clicked, this, Guarded([this] { OnCancel(); }));
  connect(ok_, &QPushButton::clicked, this, Guarded([this] { OnOk(); }));
  // Comes last, since the height is measured from the finished layout.
  DialogChrome::FitHeightToContent(*this, Width);
}

void DesktopQuitConfirmWindow::OnOk() { accept(); }

void DesktopQuitConfirmWindow::OnCancel() { reject(); }

void DesktopQuitConfirmWindow::done(int result) {
  // Set from the result code, so every ending other than Accepted counts as no.
  answer_ = result == QDialog::Accepted;
  QDialog::done(result);
}

bool DesktopQuitConfirmWindow::Ask(QWidget* owner) {
  DesktopQuitConfirmWindow window(owner);
  window.exec();
  return window.Answer();
}

}  // namespace Ruvex::Gui
