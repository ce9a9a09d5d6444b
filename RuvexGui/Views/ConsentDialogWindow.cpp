/*
 * Shows the agreement with its choices and returns them as an optional that is empty unless the
 * user accepted. The model holds the state: the widgets write into it through its setters, its
 * change notice calls Refresh, and Refresh copies the values back with signals blocked.
 * SetDataContext has to run before exec, since Accept stays disabled without a model. OnAccept
 * stores the result before closing, and done clears it for every other ending.
 */
#include "RuvexGui/Views/ConsentDialogWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "Ruvex.Localization/Loc.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Services/EulaText.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/DialogChrome.h"

namespace Ruvex::Gui {

ConsentDialogWindow::ConsentDialogWindow(QWidget* owner)
    : QDialog(owner),
      language_(new QComboBox),
      eula_(new QPlainTextEdit),
      agree_(new QCheckBox(Tr("Consent.AgreeEula"))),
      sendTelemetry_(new QCheckBox(Tr("Consent.SendTelemetry"))),
      accept_(DialogChrome::Button("Consent.Accept", true, 0)),
      decline_(DialogChrome::Button("Consent.Decline", false, 0)) {
  DialogChrome::Apply(*this, "Window.Consent");
  // Apply replaces the whole set of window flags, so this one has to be added after it.
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(560, 560);
  setMinimumSize(480, 440);

  auto* dock = new QVBoxLayout(this);
  dock->setContentsMargins(16, 16, 16, 16);
  dock->setSpacing(0);

  // Not from the text table: whoever cannot read the current language must still find this.
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(new QLabel(QStringLiteral("言語 / Language:")), 0, Qt::AlignVCenter);
  language_->addItems({QStringLiteral("日本語"), QStringLiteral("English"), QStringLiteral("简体中文")});
  language_->setMinimumWidth(160);
  top->addWidget(language_);
  top->addStretch(1);
  dock->addLayout(top);
  dock->addSpacing(12);

  auto* card = new QFrame;
  StyleClass::Add(card, "card");
  card->setStyleSheet(QStringLiteral("QFrame { padding: 0px; }"));
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(1, 1, 1, 1);
  eula_->setReadOnly(true);
  eula_->setFrameShape(QFrame::NoFrame);
  eula_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  eula_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  eula_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The card's QFrame rule reaches this box too, since a QPlainTextEdit is a QFrame; the box's own
  // sheet takes precedence and gives it the 12 px padding.
  eula_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; padding: 12px; }"));
  // "monospace" is the system's monospaced face where neither named one is
  // installed; the style hint makes Qt ask for it, and Japanese glyphs come
  // from that face's own fallbacks.
  QFont mono = font();
  mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Menlo"), QStringLiteral("monospace")});
  mono.setStyleHint(QFont::Monospace);
  mono.setFixedPitch(true);
  eula_->setFont(mono);
  cardLayout->addWidget(eula_);
  // The only stretch in this column: height gained by resizing goes to the agreement.
  dock->addWidget(card, 1);

  dock->addSpacing(12);
  auto* bottom = new QVBoxLayout;
  bottom->setSpacing(10);
  bottom->addWidget(agree_);
  auto* telemetry = new QVBoxLayout;
  telemetry->setSpacing(2);
  telemetry->addWidget(sendTelemetry_);
  auto* scope = new QLabel(Tr("Consent.SendTelemetry.Scope"));
  scope->setWordWrap(true);
  scope->setContentsMargins(28, 0, 0, 0);
  scope->setStyleSheet(QStringLiteral("color: %1;").arg(Brushes::Color("InkMutedBrush").name()));
  telemetry->addWidget(scope);
  bottom->addLayout(telemetry);
  bottom->addLayout(DialogChrome::RightAlignedRow({accept_, decline_}));
  dock->addLayout(bottom);

  connect(language_, &QComboBox::currentIndexChanged, this, Guarded([this](int index) {
            if (model_) model_->SetSelectedLanguageIndex(index);
          }));
  connect(agree_, &QCheckBox::toggled, this, Guarded([this](bool on) {
            if (model_) model_->SetAgreeEula(on);
          }));
  connect(sendTelemetry_, &QCheckBox::toggled, this, Guarded([this](bool on) {
            if (model_) model_->SetSendTelemetry(on);
          }));
  connect(accept_, &QPushButton::clicked, this, Guarded([this] { OnAccept(); }));
  connect(decline_, &QPushButton::clicked, this, Guarded([this] { OnDecline(); }));
  Refresh();
}

ConsentDialogWindow::~ConsentDialogWindow() { Unbind(); }

// The callback captures this, and the shared model can outlive the window, so the subscription
// must end first. Token 0 means none, which makes a second call do nothing.
void ConsentDialogWindow::Unbind() {
  if (model_ && subscription_ != 0) model_->Unsubscribe(subscription_);
  subscription_ = 0;
}

void ConsentDialogWindow::SetDataContext(std::shared_ptr<ConsentDialogViewModel> model) {
  // Runs while model_ is still the old one, because the token belongs to the model that issued it.
  Unbind();
  model_ = std::move(model);
  if (model_) {
    eula_->setPlainText(ToQString(model_->EulaText()));
    subscription_ = model_->SubscribeChanged([this](std::string_view) { Refresh(); });
  }
  Refresh();
}

void ConsentDialogWindow::Refresh() {
  const bool agreed = model_ && model_->AgreeEula();
  if (model_) {
    // Without the blockers, a set call that changes a value would fire the handlers from the
    // constructor and write to the model during its own change notice.
    const QSignalBlocker blockLanguage(language_), blockAgree(agree_), blockSend(sendTelemetry_);
    language_->setCurrentIndex(model_->SelectedLanguageIndex());
    agree_->setChecked(agreed);
    sendTelemetry_->setChecked(model_->SendTelemetry());
  }
  accept_->setEnabled(agreed);
}

void ConsentDialogWindow::OnAccept() {
  // Taken before accept(), which ends exec; done keeps it only for Accepted.
  result_ = model_ ? std::optional<ConsentResult>(model_->ToResult()) : std::nullopt;
  accept();
}

void ConsentDialogWindow::OnDecline() { reject(); }

void ConsentDialogWindow::done(int result) {
  if (result != QDialog::Accepted) result_.reset();
  QDialog::done(result);
}

void ConsentDialogWindow::showEvent(QShowEvent* event) {
  // The base class may place the dialog over its parent, so the move below has to come after it.
  // placed_ limits this to the first showing; later ones keep the user's position.
  QDialog::showEvent(event);
  if (placed_) return;
  placed_ = true;
  // Centred on the screen, not on the main window behind it.
  if (QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
    // With an available area of 1920 x 1040 at the origin and a frame of 560 x 590, the top left
    // lands at (680, 225).
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

std::optional<ConsentResult> ConsentDialogWindow::Ask(QWidget* owner) {
  ConsentDialogWindow window(owner);
  window.SetDataContext(std::make_shared<ConsentDialogViewModel>(EulaText::Load(), Localization::Loc::Language()));
  window.exec();
  // Copied out by the return type, as Result refers to a member of the local window.
  return window.Result();
}

}  // namespace Ruvex::Gui
