#include "RuvexGui/Views/TreeEditWindow.h"

#include <QDropEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/MessageDialogWindow.h"
#include "RuvexGui/Views/PairListParts.h"
#include "RuvexGui/Views/PairingEditWindow.h"

namespace Ruvex::Gui {

TreeEditWindow::TreeEditWindow(QWidget* owner) : QDialog(owner), dragStarter_(DefaultRowDragStarter()) {
  InitializeComponent();
}

TreeEditWindow::~TreeEditWindow() {
  if (vm_) vm_->Unsubscribe(subscription_);
}

void TreeEditWindow::InitializeComponent() {
  setObjectName(QStringLiteral("Root"));
  DialogChrome::Apply(*this, "Window.TreeEdit");
  resize(Width, Height);
  setMinimumSize(520, 360);
  const auto parts = PairListParts::BuildListWindow(*this);
  headers_ = parts.Headers;
  listScroll_ = parts.List;
  rowsLayout_ = parts.Rows;
  status_ = parts.Status;
  QPushButton* ok = parts.Ok;
  QPushButton* cancel = parts.Cancel;
  parts.Description->setText(Tr("Tree.Desc"));
  connect(ok, &QPushButton::clicked, this, Guarded([this] { OnOk(); }));
  connect(cancel, &QPushButton::clicked, this, Guarded([this] { OnCancel(); }));
}

void TreeEditWindow::SetDataContext(std::shared_ptr<TreeEditViewModel> vm) {
  if (vm_) vm_->Unsubscribe(subscription_);
  vm_ = std::move(vm);
  if (!vm_) return;
  PairListParts::FillHeaders(*headers_, true, "IconFolder", "IconFolderBrush", vm_->HeaderNameA(), vm_->HeaderPathA(),
                             vm_->HeaderNameB(), vm_->HeaderPathB());
  subscription_ = vm_->SubscribeChanged([this](std::string_view property) {
    if (property == "Rows") RebuildRows();
    if (property == "StatusMessage") PairListParts::ShowStatus(*status_, vm_->StatusMessage());
  });
  RebuildRows();
  PairListParts::ShowStatus(*status_, vm_->StatusMessage());
}

const TreeItemRowVm* TreeEditWindow::RowAt(int index) const {
  if (!vm_ || index < 0 || index >= static_cast<int>(vm_->Rows().size())) return nullptr;
  return &vm_->Rows()[static_cast<std::size_t>(index)];
}

QWidget* TreeEditWindow::SideCell(const TreeItemRowVm& row, bool sideA) {
  const auto& name = sideA ? row.NameA : row.NameB;
  if (!name) return PairListParts::Slot();
  PairListParts::CellLook look;
  look.Matched = row.IsMatched();
  look.Redundant = sideA ? row.IsOnlyA() : row.IsOnlyB();
  look.IconKey = row.IsFolder ? "IconFolder" : "IconFile";
  look.IconBrushKey = row.IsFolder ? "IconFolderBrush" : "IconFileBrush";
  look.Name = ToQString(*name);
  look.Tip = ToQString(row.Kind());
  look.NeedsPassword = sideA ? row.NeedsPasswordA() : row.NeedsPasswordB();
  look.PasswordReady = sideA ? row.PasswordReadyA() : row.PasswordReadyB();
  const TreeItemRowVm copy = row;
  look.OnLock = [this, copy] {
    if (vm_ && vm_->CanSetPassword()) vm_->SetPassword(&copy);
  };
  return PairListParts::Cell(look);
}

void TreeEditWindow::RebuildRows() {
  // Old rows go later: a click handler may still be running in one of them.
  for (RowFrame* frame : frames_) {
    rowsLayout_->removeWidget(frame);
    frame->hide();
    frame->deleteLater();
  }
  frames_.clear();
  dropTarget_ = nullptr;
  for (int i = 0; i < static_cast<int>(vm_->Rows().size()); ++i) {
    const TreeItemRowVm& row = vm_->Rows()[static_cast<std::size_t>(i)];
    const TreeItemRowVm copy = row;
    auto* frame = new RowFrame(i, *this);
    QWidget* buttons = PairListParts::Buttons(
        row.IsMatched(),
        {{"Tree.DrillIn.Tip", "IconPencil", "BrandTextBrush", 13, "DrillInButton", [this, i] { OnDrillIn(i); }},
         {"Pairing.Unpair.Tip", "IconClose", "InkMutedBrush", 11, "UnpairButton", [this, copy] {
            if (vm_) vm_->Unpair(&copy);
          }}});
    PairListParts::LayOutRow(*frame, SideCell(row, true), buttons, SideCell(row, false));
    rowsLayout_->insertWidget(i, frame);
    frames_.push_back(frame);
  }
}

void TreeEditWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  QTimer::singleShot(0, this, Guarded([this] { OnOpened(); }));
}

void TreeEditWindow::OnOpened() {
  // Each level warns about its own matching only.
  if (!vm_ || closed_ || !vm_->Node().FuzzyMatchingFellBack) return;
  MessageDialogWindow::Show(this, Tr("Vm.FuzzyMatchingFallbackInDialog"), Tr("Window.Warning"));
}

// ---- drag and drop ----

void TreeEditWindow::OnRowPressed(RowFrame& frame, QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !vm_) return;
  const TreeItemRowVm* row = RowAt(frame.RowIndex());
  if (!row || row->IsMatched()) return;
  dragStarter_(frame, new RowDragData(QString::fromLatin1(RowFormat), frame.RowIndex()));
}

std::optional<TreeEditWindow::Drop> TreeEditWindow::TryResolveDrop(int dragged, int target) const {
  const TreeItemRowVm* x = RowAt(dragged);
  const TreeItemRowVm* y = RowAt(target);
  if (!x || !y || x->IsFolder != y->IsFolder || dragged == target) return std::nullopt;
  const TreeItemRowVm* a = x->IsOnlyA() ? x : y->IsOnlyA() ? y : nullptr;
  const TreeItemRowVm* b = x->IsOnlyB() ? x : y->IsOnlyB() ? y : nullptr;
  if (!a || !b || !a->AIndex || !b->BIndex) return std::nullopt;
  return Drop{x->IsFolder, *a->AIndex, *b->BIndex};
}

void TreeEditWindow::SetDropTarget(RowFrame* target) {
  if (target == dropTarget_) return;
  if (dropTarget_) StyleClass::Remove(dropTarget_, "dropTarget");
  dropTarget_ = target;
  if (dropTarget_) StyleClass::Add(dropTarget_, "dropTarget");
}

void TreeEditWindow::OnRowDragOver(RowFrame& frame, QDragMoveEvent* event) {
  if (!vm_) return;
  AutoScrollDuringDrag(*listScroll_, frame.mapTo(listScroll_, event->position().toPoint()));
  const int dragged = RowDragData::RowIndexOf(event->mimeData(), QString::fromLatin1(RowFormat));
  const bool resolves = TryResolveDrop(dragged, frame.RowIndex()).has_value();
  if (resolves) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
  SetDropTarget(resolves ? &frame : nullptr);
}

void TreeEditWindow::OnRowDragLeave(RowFrame&) { SetDropTarget(nullptr); }

void TreeEditWindow::OnRowDrop(RowFrame& frame, QDropEvent* event) {
  SetDropTarget(nullptr);
  if (!vm_) return;
  const int dragged = RowDragData::RowIndexOf(event->mimeData(), QString::fromLatin1(RowFormat));
  const auto drop = TryResolveDrop(dragged, frame.RowIndex());
  if (!drop) return;
  event->setDropAction(Qt::MoveAction);
  event->accept();
  vm_->Connect(drop->IsFolder, drop->A, drop->B);
}

// ---- drilling in ----

void TreeEditWindow::OnDrillIn(int rowIndex) {
  const TreeItemRowVm* found = RowAt(rowIndex);
  if (!found || !found->IsMatched() || busy_) return;
  busy_ = true;
  const TreeItemRowVm row = *found;
  vm_->SetStatusMessage(std::nullopt);
  try {
    if (row.IsFolder) {
      if (UseCase::TreeComparisonContext* child = vm_->SubdirChildFor(&row)) {
        const auto snapshot = child->CaptureEditState();
        auto nested = std::make_shared<TreeEditViewModel>(child, vm_->Passwords(), vm_->ConsiderRowGaps(),
                                                          vm_->ConsiderColumnGaps(), vm_->CompareByFormula());
        if (!TreeEditWindow::Edit(nested, this)) child->RestoreEditState(snapshot);
      }
    } else {
      PairingEditWindow::EditSheetsOfFilePair(
          {.Begin = [this, &row] { return vm_->BeginFileEdit(&row); },
           .Finish = [this](FileEditFetch& fetch) { return vm_->FinishFileEdit(fetch); },
           .RenewPassword = [this](const std::string& path) { return vm_->RenewPasswordAsync(path); },
           .Passwords = vm_->Passwords(),
           .IsClosed = [this] { return closed_; },
           .PathA = row.PathA.value_or(std::string()),
           .PathB = row.PathB.value_or(std::string()),
           .ConsiderRowGaps = vm_->ConsiderRowGaps(),
           .ConsiderColumnGaps = vm_->ConsiderColumnGaps(),
           .ReadFormulas = vm_->CompareByFormula(),
           .Owner = this});
    }
  } catch (...) {
    PairListParts::ReportFailure(this, closed_, "Tree.DrillInFailed", std::current_exception(), "Gui.TreeDrillIn");
  }
  busy_ = false;
}

// ---- closing ----

void TreeEditWindow::OnOk() {
  result_ = true;
  accept();
}

void TreeEditWindow::OnCancel() {
  result_ = false;
  reject();
}

void TreeEditWindow::done(int result) {
  if (result != QDialog::Accepted) result_ = false;
  closed_ = true;
  QDialog::done(result);
}

bool TreeEditWindow::Edit(std::shared_ptr<TreeEditViewModel> vm, QWidget* owner) {
  TreeEditWindow window(owner);
  window.SetDataContext(std::move(vm));
  window.exec();
  return window.Result();
}

}  // namespace Ruvex::Gui
