/*
 * Builds the settings dialog and keeps its controls and the main view model in step. Each change
 * is written to the view model at once, so closing has nothing to save or to undo. In the other
 * direction any change announced by the view model runs Sync, which reloads every control with
 * signals blocked. The remaining buttons run commands of the view model.
 */
#include "RuvexGui/Views/SettingsDialogWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "Ruvex.Localization/Loc.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Controls/BulletToolTip.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/Icons.h"
#include "RuvexGui/Styles/RuvexStyle.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/InfoMark.h"

namespace Ruvex::Gui {

namespace {

// The looks of this dialog only.
QString DialogStyles() {
  // The `~=` selectors match one word of the styleClass property, so they reach only widgets given
  // that class through StyleClass.
  return QStringLiteral(
             "QPushButton[styleClass~=\"link\"] { padding: 0px; }"
             "QLabel[styleClass~=\"linktext\"] { color: %1; text-decoration: underline; font-family: %2; }"
             "QLabel#RestartHint { color: %3; }")
      .arg(Brushes::HexText("BrandTextBrush"), RuvexStyle::ProseFamilyList(), Brushes::HexText("InkMutedBrush"));
}

// The information mark of an option; its tool tip lists the details as bullets.
QLabel* InfoMarkWithTip(std::string_view tipKey) {
  auto* mark = InfoMark::Make();
  BulletToolTip::Attach(mark, Localization::Loc::Get(tipKey));
  return mark;
}

}  // namespace

// The view model is held by reference and has to outlive the dialog, whose destructor still uses
// it.
SettingsDialogWindow::SettingsDialogWindow(MainViewModel& vm, QWidget* owner) : QDialog(owner), vm_(vm) {
  setObjectName(QStringLiteral("SettingsDialogWindow"));
  DialogChrome::Apply(*this, "Window.Settings");
  setStyleSheet(DialogStyles());
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(16, 16, 16, 16);
  stack->setSpacing(12);

  auto* languageRow = new QGridLayout;
  languageRow->setHorizontalSpacing(8);
  languageRow->addWidget(new QLabel(Tr("SettingsDlg.Language")), 0, 0);
  language_ = new QComboBox;
  language_->setObjectName(QStringLiteral("LanguageList"));
  // The position in this list is the language index exchanged with the view model in both
  // directions, so reordering the items would select a different language. Each language is named
  // in itself and not translated.
  language_->addItems({QStringLiteral("日本語"), QStringLiteral("English"), QStringLiteral("简体中文")});
  language_->setMinimumWidth(110);
  languageRow->addWidget(language_, 0, 1);
  auto* hint = new QLabel(Tr("SettingsDlg.Language.RestartHint"));
  hint->setObjectName(QStringLiteral("RestartHint"));
  languageRow->addWidget(hint, 0, 2);
  // The hint takes the spare width, and the list keeps its own.
  languageRow->setColumnStretch(2, 1);
  stack->addLayout(languageRow);
  stack->addWidget(DialogChrome::Hairline());

  auto* updateRow = new QHBoxLayout;
  checkUpdates_ = new QCheckBox(Tr("SettingsDlg.CheckUpdates"));
  updateRow->addWidget(checkUpdates_, 1);
  auto* checkNow = new QPushButton(Tr("SettingsDlg.CheckNow"));
  checkNow->setObjectName(QStringLiteral("CheckNowButton"));
  updateRow->addWidget(checkNow);
  stack->addLayout(updateRow);

  auto* errorRow = new QHBoxLayout;
  errorRow->setSpacing(1);
  sendError_ = new QCheckBox(Tr("SettingsDlg.SendError"));
  errorRow->addWidget(sendError_);
  errorRow->addWidget(InfoMarkWithTip("SettingsDlg.SendError.Tip"), 0, Qt::AlignVCenter);
  auto* details = new QPushButton;
  details->setObjectName(QStringLiteral("ErrorPolicyLink"));
  // Keeps the link from becoming the dialog's default button, so Return does not open it by
  // accident.
  details->setAutoDefault(false);
  StyleClass::Add(details, "link");
  // The button has no text of its own, only a label inside, so assistive tools need the name set
  // here.
  details->setAccessibleName(Tr("SettingsDlg.SendError.Details"));
  details->setCursor(Qt::PointingHandCursor);
  auto* detailsContent = new QHBoxLayout(details);
  detailsContent->setContentsMargins(0, 0, 0, 0);
  detailsContent->setSpacing(3);
  auto* detailsText = new QLabel(Tr("SettingsDlg.SendError.Details"));
  StyleClass::Add(detailsText, "linktext");
  detailsContent->addWidget(detailsText);
  auto* external = new QLabel;
  external->setObjectName(QStringLiteral("ExternalMark"));
  // Drawn for the screen's pixel ratio, so that the mark stays sharp at its fixed size of 11.
  external->setPixmap(Icons::Pixmap("IconExternal", Brushes::Color("BrandTextBrush"), 11, qApp->devicePixelRatio()));
  external->setFixedSize(11, 11);
  detailsContent->addWidget(external, 0, Qt::AlignVCenter);
  // A push button computes its size from its own text and icon and ignores a layout placed inside
  // it. Without this minimum the label and the mark could be cut off.
  details->setMinimumSize(detailsContent->sizeHint());
  errorRow->addSpacing(8);
  errorRow->addWidget(details, 0, Qt::AlignVCenter);
  errorRow->addStretch(1);
  stack->addLayout(errorRow);
  stack->addWidget(DialogChrome::Hairline());

  auto* output = new QVBoxLayout;
  output->setSpacing(4);
  auto* heading = new QLabel(Tr("Settings.Section.Report"));
  StyleClass::Add(heading, "shead");
  output->addWidget(heading);
  auto* tidyRow = new QHBoxLayout;
  tidyRow->setSpacing(1);
  tidy_ = new QCheckBox(Tr("Settings.TidyPaintedBooks"));
  tidyRow->addWidget(tidy_);
  tidyRow->addWidget(InfoMarkWithTip("Settings.TidyPaintedBooks.Tip"), 0, Qt::AlignVCenter);
  tidyRow->addStretch(1);
  output->addLayout(tidyRow);
  arrange_ = new QCheckBox(Tr("Settings.ArrangeSideBySide"));
  output->addWidget(arrange_);
  legend_ = new QCheckBox(Tr("Settings.ShowLegend"));
  output->addWidget(legend_);
  stack->addLayout(output);
  stack->addWidget(DialogChrome::Hairline());

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  auto* openFile = new QPushButton(Tr("SettingsDlg.OpenFile"));
  auto* reset = new QPushButton(Tr("SettingsDlg.Reset"));
  auto* close = DialogChrome::Button("Common.Close", true, 88);
  close->setObjectName(QStringLiteral("CloseButton"));
  buttons->addWidget(openFile);
  buttons->addWidget(reset);
  buttons->addStretch(1);
  buttons->addWidget(close);
  stack->addLayout(buttons);

  // From here on each control writes straight to the view model. Sync below runs after these
  // connections and relies on its blockers to keep the first load from counting as user input.
  connect(language_, &QComboBox::currentIndexChanged, this,
          Guarded([this](int index) { vm_.SetSelectedLanguageIndex(index); }));
  connect(checkUpdates_, &QCheckBox::toggled, this, Guarded([this](bool on) { vm_.SetCheckUpdates(on); }));
  connect(sendError_, &QCheckBox::toggled, this, Guarded([this](bool on) { vm_.SetSendErrorInfo(on); }));
  connect(tidy_, &QCheckBox::toggled, this, Guarded([this](bool on) { vm_.SetTidyPaintedBooks(on); }));
  connect(arrange_, &QCheckBox::toggled, this, Guarded([this](bool on) { vm_.SetArrangeSideBySide(on); }));
  connect(legend_, &QCheckBox::toggled, this, Guarded([this](bool on) { vm_.SetShowLegend(on); }));
  connect(checkNow, &QPushButton::clicked, this, Guarded([this] { vm_.CheckForUpdatesCommand().Execute(); }));
  connect(details, &QPushButton::clicked, this, Guarded([this] { vm_.OpenErrorReportPolicyCommand().Execute(); }));
  connect(openFile, &QPushButton::clicked, this, Guarded([this] { vm_.OpenSettingsFileCommand().Execute(); }));
  connect(reset, &QPushButton::clicked, this, Guarded([this] { vm_.ResetSettingsCommand().Execute(); }));
  // Only closes the dialog; the settings have already been passed on.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  // Loads the current values before the dialog is measured and shown.
  Sync();
  // A reset reloads every value; the boxes follow the view model.
  token_ = vm_.SubscribeChanged([this](std::string_view) { Sync(); });
  // 374 wide, unless a language's texts need more: a button
  // is never cut.
  layout()->activate();
  // The larger width wins: texts needing 410 give 410, while texts needing 350 leave it at 374.
  DialogChrome::FitHeightToContent(*this, std::max(Width, layout()->totalMinimumSize().width()));
}

// The callback captures `this`, and the view model lives on after the dialog, so the subscription
// has to end here.
SettingsDialogWindow::~SettingsDialogWindow() { vm_.Unsubscribe(token_); }

void SettingsDialogWindow::Sync() {
  // The blockers last to the end of the function. Without them each control set below would emit
  // its change signal and write back to the view model, which could announce a change and start
  // Sync again halfway through.
  const QSignalBlocker a(language_), b(checkUpdates_), c(sendError_), d(tidy_), e(arrange_), f(legend_);
  language_->setCurrentIndex(vm_.SelectedLanguageIndex());
  checkUpdates_->setChecked(vm_.CheckUpdates());
  sendError_->setChecked(vm_.SendErrorInfo());
  tidy_->setChecked(vm_.TidyPaintedBooks());
  arrange_->setChecked(vm_.ArrangeSideBySide());
  legend_->setChecked(vm_.ShowLegend());
}

// Returns when the dialog has closed; there is no result, as the changes are already in the view
// model.
void SettingsDialogWindow::ShowModal(MainViewModel& vm, QWidget* owner) {
  SettingsDialogWindow dialog(vm, owner);
  dialog.exec();
}

}  // namespace Ruvex::Gui
