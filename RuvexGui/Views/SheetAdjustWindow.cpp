#include "RuvexGui/Views/SheetAdjustWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Controls/SheetGridControl.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/EditorChrome.h"

namespace Ruvex::Gui {

namespace {

using Core::Common::Side;

}  // namespace

SheetAdjustWindow::SheetAdjustWindow(std::shared_ptr<SheetAdjustEditViewModel> vm, QWidget* owner)
    : QDialog(owner), vm_(std::move(vm)) {
  if (!vm_) throw Core::Common::ArgumentNullException("vm");
  InitializeComponent();
  gridA_->Attach(vm_.get(), Side::A);
  gridB_->Attach(vm_.get(), Side::B);
  for (SheetGridControl* grid : {gridA_, gridB_})
    connect(grid, &SheetGridControl::AdjustRejected, this,
            Guarded([this](const QString& text) { OnAdjustRejected(text); }));
  // Any accepted change clears the last refusal.
  subscription_ = vm_->SubscribeAdjustmentsChanged([this] { statusText_->clear(); });
}

SheetAdjustWindow::~SheetAdjustWindow() {
  // The grids are deleted with the window's children, after the model may have gone.
  gridA_->Detach();
  gridB_->Detach();
  vm_->UnsubscribeAdjustmentsChanged(subscription_);
}

void SheetAdjustWindow::InitializeComponent() {
  setObjectName(QStringLiteral("Root"));
  DialogChrome::Apply(*this, "Window.SheetAdjust");
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(Width, Height);
  setMinimumSize(640, 420);

  auto* root = new QGridLayout(this);
  root->setContentsMargins(14, 14, 14, 14);
  root->setHorizontalSpacing(12);
  root->setVerticalSpacing(0);

  auto* desc = new QLabel(Tr("Adjust.Desc"));
  StyleClass::Add(desc, "desc");
  desc->setWordWrap(true);
  desc->setContentsMargins(0, 0, 0, 10);
  root->addWidget(desc, 0, 0, 1, 2);

  auto* headingA =
      EditorChrome::SideHeading(QStringLiteral("A"), "IconSheet", "IconSheetBrush", ToQString(vm_->SheetA()->Name()));
  auto* headingB =
      EditorChrome::SideHeading(QStringLiteral("B"), "IconSheet", "IconSheetBrush", ToQString(vm_->SheetB()->Name()));
  headingA->setContentsMargins(4, 0, 4, 6);
  headingB->setContentsMargins(4, 0, 4, 6);
  root->addWidget(headingA, 1, 0);
  root->addWidget(headingB, 1, 1);

  gridA_ = new SheetGridControl;
  gridA_->setObjectName(QStringLiteral("GridA"));
  gridB_ = new SheetGridControl;
  gridB_->setObjectName(QStringLiteral("GridB"));
  root->addWidget(EditorChrome::Card(gridA_, 2), 2, 0);
  root->addWidget(EditorChrome::Card(gridB_, 2), 2, 1);
  root->setRowStretch(2, 1);
  root->setColumnStretch(0, 1);
  root->setColumnStretch(1, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 10, 0, 0);
  bottom->setSpacing(0);
  QPushButton* reset = DialogChrome::Button("Adjust.Reset", false, 0);
  reset->setMinimumWidth(96);
  bottom->addWidget(reset, 0, Qt::AlignVCenter);
  statusText_ = new QLabel;
  statusText_->setObjectName(QStringLiteral("StatusText"));
  statusText_->setTextFormat(Qt::PlainText);
  statusText_->setWordWrap(true);
  statusText_->setContentsMargins(12, 0, 12, 0);
  statusText_->setStyleSheet(QStringLiteral("color: %1;").arg(Brushes::Color("DangerBrush").name()));
  bottom->addWidget(statusText_, 1, Qt::AlignVCenter);
  QPushButton* ok = DialogChrome::Button("Common.Ok", true, 0);
  ok->setMinimumWidth(80);
  QPushButton* cancel = DialogChrome::Button("Common.Cancel", false, 0);
  cancel->setMinimumWidth(80);
  bottom->addWidget(ok);
  bottom->addSpacing(8);
  bottom->addWidget(cancel);
  root->addLayout(bottom, 3, 0, 1, 2);

  connect(reset, &QPushButton::clicked, this, Guarded([this] { OnReset(); }));
  connect(ok, &QPushButton::clicked, this, Guarded([this] { OnOk(); }));
  connect(cancel, &QPushButton::clicked, this, Guarded([this] { OnCancel(); }));
}

void SheetAdjustWindow::OnAdjustRejected(const QString& text) { statusText_->setText(text); }

void SheetAdjustWindow::OnReset() { vm_->Reset(); }

void SheetAdjustWindow::OnOk() {
  result_ = vm_->BuildAdjustments();
  accept();
}

void SheetAdjustWindow::OnCancel() {
  result_.reset();
  reject();
}

std::optional<Core::Comparison::SheetPairAdjustments> SheetAdjustWindow::Edit(
    std::shared_ptr<SheetAdjustEditViewModel> vm, QWidget* owner) {
  SheetAdjustWindow window(std::move(vm), owner);
  window.exec();
  return window.Result();
}

}  // namespace Ruvex::Gui
