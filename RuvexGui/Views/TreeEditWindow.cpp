#include "RuvexGui/Views/TreeEditWindow.h"

#include <QDropEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Views/MessageDialogWindow.h"
#include "RuvexGui/Views/PairListParts.h"
#include "RuvexGui/Views/PairingEditWindow.h"

namespace Ruvex::Gui {

TreeEditWindow::TreeEditWindow(QWidget* owner)
    : PairListWindow(owner, {"Window.TreeEdit", QSize(Width, Height), QSize(520, 360), RowFormat, true}) {
  description_->setText(Tr("Tree.Desc"));
}

void TreeEditWindow::SetDataContext(std::shared_ptr<TreeEditViewModel> vm) {
  vm_ = std::move(vm);
  if (vm_)
    PairListParts::FillHeaders({.Host = *headers_,
                                .Visible = true,
                                .IconKey = "IconFolder",
                                .IconBrushKey = "IconFolderBrush",
                                .NameA = vm_->HeaderNameA(),
                                .PathA = vm_->HeaderPathA(),
                                .NameB = vm_->HeaderNameB(),
                                .PathB = vm_->HeaderPathB()});
  Observe(vm_, [this] { return vm_->StatusMessage(); });
}

int TreeEditWindow::RowCount() const { return vm_ ? static_cast<int>(vm_->Rows().size()) : 0; }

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

void TreeEditWindow::FillRow(RowFrame& frame, int index) {
  const TreeItemRowVm& row = vm_->Rows()[static_cast<std::size_t>(index)];
  QWidget* buttons = PairListParts::Buttons(
      row.IsMatched(),
      {{"Tree.DrillIn.Tip", "IconPencil", "BrandTextBrush", 13, "DrillInButton", [this, index] { OnDrillIn(index); }},
       {"Pairing.Unpair.Tip", "IconClose", "InkMutedBrush", 11, "UnpairButton", [this, copy = row] {
          if (vm_) vm_->Unpair(&copy);
        }}});
  PairListParts::LayOutRow(frame, SideCell(row, true), buttons, SideCell(row, false));
}

void TreeEditWindow::OnOpened() {
  // Each level warns about its own matching only.
  if (!vm_ || !vm_->Node().FuzzyMatchingFellBack) return;
  MessageDialogWindow::Show(this, Tr("Vm.FuzzyMatchingFallbackInDialog"), Tr("Window.Warning"));
}

// ---- drag and drop ----

void TreeEditWindow::OnRowPressed(RowFrame& frame, QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !vm_) return;
  const TreeItemRowVm* row = RowAt(frame.RowIndex());
  if (!row || row->IsMatched()) return;
  StartRowDrag(frame);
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

void TreeEditWindow::OnRowDragOver(RowFrame& frame, QDragMoveEvent* event) {
  if (!vm_) return;
  AnswerDrag(*event, frame, TryResolveDrop(DraggedRow(*event), frame.RowIndex()).has_value());
}

void TreeEditWindow::OnRowDrop(RowFrame& frame, QDropEvent* event) {
  SetDropTarget(nullptr);
  if (!vm_) return;
  const auto drop = TryResolveDrop(DraggedRow(*event), frame.RowIndex());
  if (!drop) return;
  event->setDropAction(Qt::MoveAction);
  event->accept();
  vm_->Connect(drop->IsFolder, drop->A, drop->B);
}

// ---- drilling in ----

void TreeEditWindow::OnDrillIn(int rowIndex) {
  const TreeItemRowVm* found = RowAt(rowIndex);
  if (!found || !found->IsMatched()) return;
  RunExclusive([this, row = *found] {
    vm_->SetStatusMessage(std::nullopt);
    try {
      if (row.IsFolder) {
        UseCase::TreeComparisonContext* child = vm_->SubdirChildFor(&row);
        if (!child) return;
        const auto snapshot = child->CaptureEditState();
        auto nested = std::make_shared<TreeEditViewModel>(child, vm_->Passwords(), vm_->ConsiderRowGaps(),
                                                          vm_->ConsiderColumnGaps(), vm_->CompareByFormula());
        if (!TreeEditWindow::Edit(nested, this)) child->RestoreEditState(snapshot);
        return;
      }
      PairingEditWindow::EditSheetsOfFilePair(
          {.Begin = [this, &row] { return vm_->BeginFileEdit(&row); },
           .Finish = [this](FileEditFetch& fetch) { return vm_->FinishFileEdit(fetch); },
           .RenewPassword = [this](const std::string& path) { return vm_->RenewPasswordAsync(path); },
           .Passwords = vm_->Passwords(),
           .IsClosed = [this] { return IsClosed(); },
           .PathA = row.PathA.value_or(std::string()),
           .PathB = row.PathB.value_or(std::string()),
           .ConsiderRowGaps = vm_->ConsiderRowGaps(),
           .ConsiderColumnGaps = vm_->ConsiderColumnGaps(),
           .ReadFormulas = vm_->CompareByFormula(),
           .Owner = this});
    } catch (...) {
      PairListParts::ReportFailure(this, IsClosed(), "Tree.DrillInFailed", std::current_exception(), "Gui.TreeDrillIn");
    }
  });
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
  PairListWindow::done(result);
}

bool TreeEditWindow::Edit(std::shared_ptr<TreeEditViewModel> vm, QWidget* owner) {
  TreeEditWindow window(owner);
  window.SetDataContext(std::move(vm));
  window.exec();
  return window.Result();
}

}  // namespace Ruvex::Gui
