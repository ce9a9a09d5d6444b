#include "RuvexGui/Views/PairingEditWindow.h"

#include <QDropEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Services/WorkerAwait.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Styles/Icons.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/MessageDialogWindow.h"
#include "RuvexGui/Views/PairListParts.h"
#include "RuvexGui/Views/SheetAdjustWindow.h"

namespace Ruvex::Gui {

using Localization::Loc;

PairingEditWindow::PairingEditWindow(QWidget* owner) : QDialog(owner), dragStarter_(DefaultRowDragStarter()) {
  InitializeComponent();
}

PairingEditWindow::~PairingEditWindow() {
  if (vm_) vm_->Unsubscribe(subscription_);
}

void PairingEditWindow::InitializeComponent() {
  setObjectName(QStringLiteral("Root"));
  DialogChrome::Apply(*this, "Pairing.Title.Sheet");
  resize(Width, Height);
  setMinimumSize(480, 360);
  const auto parts = PairListParts::BuildListWindow(*this);
  headers_ = parts.Headers;
  listScroll_ = parts.List;
  rowsLayout_ = parts.Rows;
  status_ = parts.Status;
  QPushButton* ok = parts.Ok;
  QPushButton* cancel = parts.Cancel;
  desc_ = parts.Description;
  connect(ok, &QPushButton::clicked, this, Guarded([this] { OnOk(); }));
  connect(cancel, &QPushButton::clicked, this, Guarded([this] { OnCancel(); }));
}

void PairingEditWindow::SetDataContext(std::shared_ptr<PairingEditViewModel> vm) {
  if (vm_) vm_->Unsubscribe(subscription_);
  vm_ = std::move(vm);
  if (!vm_) return;
  setWindowTitle(ToQString(vm_->Title()));
  desc_->setText(ToQString(vm_->Description()));
  PairListParts::FillHeaders(*headers_, vm_->HasHeaders(), vm_->SupportsSheetEdit() ? "IconFolder" : "IconFile",
                             vm_->SupportsSheetEdit() ? "IconFolderBrush" : "IconFileBrush", vm_->HeaderNameA(),
                             vm_->HeaderPathA(), vm_->HeaderNameB(), vm_->HeaderPathB());
  subscription_ = vm_->SubscribeChanged([this](std::string_view property) {
    if (property == "Rows") RebuildRows();
    if (property == "StatusMessage") PairListParts::ShowStatus(*status_, vm_->StatusMessage());
  });
  RebuildRows();
  PairListParts::ShowStatus(*status_, vm_->StatusMessage());
}

const PairRowVm* PairingEditWindow::RowAt(int index) const {
  if (!vm_ || index < 0 || index >= static_cast<int>(vm_->Rows().size())) return nullptr;
  return &vm_->Rows()[static_cast<std::size_t>(index)];
}

QWidget* PairingEditWindow::SideCell(const PairRowVm& row, bool sideA) {
  const auto& name = sideA ? row.NameA : row.NameB;
  if (!name) return PairListParts::Slot();
  const bool chart = sideA ? row.IsChartA() : row.IsChartB();
  const auto tip = sideA ? row.ChartTipA() : row.ChartTipB();
  PairListParts::CellLook look;
  look.Matched = row.IsMatched();
  look.Redundant = sideA ? row.IsOnlyA() : row.IsOnlyB();
  look.IconKey = vm_->SupportsSheetEdit() ? "IconFile" : chart ? "IconChartSheet" : "IconSheet";
  look.IconBrushKey = vm_->SupportsSheetEdit() ? "IconFileBrush" : "IconSheetBrush";
  look.Name = ToQString(*name);
  look.Tip = tip ? ToQString(*tip) : QString();
  look.NeedsPassword = sideA ? row.NeedsPasswordA() : row.NeedsPasswordB();
  look.PasswordReady = sideA ? row.PasswordReadyA() : row.PasswordReadyB();
  const PairRowVm copy = row;
  look.OnLock = [this, copy] {
    if (vm_ && vm_->CanSetPassword()) vm_->SetPassword(&copy);
  };
  return PairListParts::Cell(look);
}

QWidget* PairingEditWindow::RowButtons(int rowIndex, const PairRowVm& row) {
  std::vector<PairListParts::RowButton> buttons;
  if (vm_->SupportsSheetEdit())
    buttons.push_back({"Pairing.SheetCombo.Tip", "IconPencil", "BrandTextBrush", 13, "SheetEditButton",
                       [this, rowIndex] { OnSheetEdit(rowIndex); }});
  if (row.CanAdjust())
    buttons.push_back({"Pairing.Adjust.Tip", "IconPencil", "BrandTextBrush", 13, "AdjustButton",
                       [this, rowIndex] { OnAdjustEdit(rowIndex); }});
  const PairRowVm copy = row;
  buttons.push_back({"Pairing.Unpair.Tip", "IconClose", "InkMutedBrush", 11, "UnpairButton", [this, copy] {
                       if (vm_) vm_->Unpair(&copy);
                     }});
  return PairListParts::Buttons(row.IsMatched(), buttons);
}

void PairingEditWindow::RebuildRows() {
  // Old rows go later: a click handler may still be running in one of them.
  for (RowFrame* frame : frames_) {
    rowsLayout_->removeWidget(frame);
    frame->hide();
    frame->deleteLater();
  }
  frames_.clear();
  dropTarget_ = nullptr;
  for (int i = 0; i < static_cast<int>(vm_->Rows().size()); ++i) {
    const PairRowVm& row = vm_->Rows()[static_cast<std::size_t>(i)];
    auto* frame = new RowFrame(i, *this);
    PairListParts::LayOutRow(*frame, SideCell(row, true), RowButtons(i, row), SideCell(row, false));
    rowsLayout_->insertWidget(i, frame);
    frames_.push_back(frame);
  }
}

void PairingEditWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  QTimer::singleShot(0, this, Guarded([this] { OnOpened(); }));
}

void PairingEditWindow::OnOpened() {
  if (!vm_ || closed_) return;
  const QString warning = Tr("Window.Warning");
  if (vm_->Folder() && vm_->Folder()->FuzzyMatchingFellBack)
    MessageDialogWindow::Show(this, Tr("Vm.FuzzyMatchingFallbackInDialogFlat"), warning);
  if (vm_->SheetFuzzyFellBack() && !closed_)
    MessageDialogWindow::Show(this, Tr("Vm.FuzzyMatchingFallbackSheetsInDialog"), warning);
}

// ---- drag and drop ----

void PairingEditWindow::OnRowPressed(RowFrame& frame, QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !vm_) return;
  const PairRowVm* row = RowAt(frame.RowIndex());
  if (!row || row->IsMatched()) return;
  const PairRowVm dragged = *row;
  MarkBlockedRows(&dragged);
  try {
    dragStarter_(frame, new RowDragData(QString::fromLatin1(RowFormat), frame.RowIndex()));
  } catch (...) {
    MarkBlockedRows(nullptr);
    ClearKindMismatchMessage();
    throw;
  }
  MarkBlockedRows(nullptr);
  ClearKindMismatchMessage();
}

bool PairingEditWindow::CanDrop(int dragged, int target) const {
  const PairRowVm* x = RowAt(dragged);
  const PairRowVm* y = RowAt(target);
  if (!x || !y || dragged == target) return false;
  const bool opposite = (x->IsOnlyA() && y->IsOnlyB()) || (x->IsOnlyB() && y->IsOnlyA());
  return opposite && vm_->CanPairKinds(*x, *y);
}

bool PairingEditWindow::IsKindMismatch(int dragged, int target) const {
  const PairRowVm* x = RowAt(dragged);
  const PairRowVm* y = RowAt(target);
  return x && y && vm_->IsBlockedFor(*x, *y);
}

void PairingEditWindow::MarkBlockedRows(const PairRowVm* dragged) {
  for (RowFrame* frame : frames_) {
    const PairRowVm* row = RowAt(frame->RowIndex());
    StyleClass::Set(frame, "blocked", dragged && row && vm_->IsBlockedFor(*dragged, *row));
  }
}

void PairingEditWindow::SetDropTarget(RowFrame* target) {
  if (target == dropTarget_) return;
  if (dropTarget_) StyleClass::Remove(dropTarget_, "dropTarget");
  dropTarget_ = target;
  if (dropTarget_) StyleClass::Add(dropTarget_, "dropTarget");
}

void PairingEditWindow::ClearKindMismatchMessage() {
  if (vm_ && vm_->StatusMessage() == Loc::Get("Pairing.KindMismatch")) vm_->SetStatusMessage(std::nullopt);
}

void PairingEditWindow::OnRowDragOver(RowFrame& frame, QDragMoveEvent* event) {
  if (!vm_) return;
  AutoScrollDuringDrag(*listScroll_, frame.mapTo(listScroll_, event->position().toPoint()));
  const int dragged = RowDragData::RowIndexOf(event->mimeData(), QString::fromLatin1(RowFormat));
  const bool canDrop = CanDrop(dragged, frame.RowIndex());
  if (canDrop) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
  SetDropTarget(canDrop ? &frame : nullptr);
  if (IsKindMismatch(dragged, frame.RowIndex()))
    vm_->SetStatusMessage(Loc::Get("Pairing.KindMismatch"));
  else
    ClearKindMismatchMessage();
}

void PairingEditWindow::OnRowDragLeave(RowFrame&) { SetDropTarget(nullptr); }

void PairingEditWindow::OnRowDrop(RowFrame& frame, QDropEvent* event) {
  SetDropTarget(nullptr);
  if (!vm_) return;
  const int dragged = RowDragData::RowIndexOf(event->mimeData(), QString::fromLatin1(RowFormat));
  const int target = frame.RowIndex();
  if (CanDrop(dragged, target)) {
    const PairRowVm x = *RowAt(dragged);
    const PairRowVm y = *RowAt(target);
    const PairRowVm& a = x.IsOnlyA() ? x : y;
    const PairRowVm& b = x.IsOnlyB() ? x : y;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    vm_->Connect(*a.AIndex, *b.BIndex);
  } else if (IsKindMismatch(dragged, target)) {
    vm_->SetStatusMessage(Loc::Get("Pairing.KindMismatch"));
  }
}

// ---- nested editors ----

void PairingEditWindow::EditSheetsOfFilePair(const FilePairEdit& call) {
  // Whatever the worker needs is copied by Begin on this thread.
  const auto read = [&call] {
    auto fetch = call.Begin();
    if (fetch.NeedsRead()) AwaitWorker([&fetch] { fetch.Read(); });
    return fetch;
  };
  std::optional<FileEditFetch> fetch;
  try {
    fetch.emplace(read());
  } catch (const Excel::WrongWorkbookPasswordException& wrong) {
    const auto first = std::current_exception();
    if (call.IsClosed() || !call.Passwords || !call.Passwords->HasPassword(wrong.Path())) throw;
    if (!call.RenewPassword(wrong.Path())) std::rethrow_exception(first);
    if (call.IsClosed()) return;
    fetch.emplace(read());
  }
  // A late read is dropped: nothing is stored or opened for a closed window.
  if (call.IsClosed()) return;
  const auto edit = call.Finish(*fetch);
  auto nested = PairingEditViewModel::ForSheetEdit(edit, call.PathA, call.PathB, call.Passwords, call.ConsiderRowGaps,
                                                   call.ConsiderColumnGaps, call.ReadFormulas);
  const auto state = edit->CaptureState();
  const auto result = PairingEditWindow::Edit(nested, call.Owner);
  if (result)
    edit->ConfirmPairing(*result);
  else
    edit->RestoreState(state);
}

void PairingEditWindow::OnSheetEdit(int rowIndex) {
  const PairRowVm* found = RowAt(rowIndex);
  if (!found || !found->IsMatched() || busy_) return;
  busy_ = true;
  const PairRowVm row = *found;
  vm_->SetStatusMessage(std::nullopt);
  try {
    EditSheetsOfFilePair({.Begin = [this, &row] { return vm_->BeginFileEdit(&row); },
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
  } catch (...) {
    PairListParts::ReportFailure(this, closed_, "Pairing.SheetEditFailed", std::current_exception(), "Gui.SheetEdit");
  }
  busy_ = false;
}

void PairingEditWindow::OnAdjustEdit(int rowIndex) {
  const PairRowVm* found = RowAt(rowIndex);
  if (!found || !found->IsMatched() || busy_) return;
  busy_ = true;
  const PairRowVm row = *found;
  vm_->SetStatusMessage(std::nullopt);
  try {
    // The current adjustments are taken here; only the sheet reading runs on the worker.
    auto reader = vm_->AdjustEditorReader(&row);
    auto editor = AwaitWorker(std::move(reader));
    if (!closed_) {
      const auto result = SheetAdjustWindow::Edit(editor, this);
      if (result) vm_->CommitAdjust(&row, &*result);
    }
  } catch (...) {
    PairListParts::ReportFailure(this, closed_, "Adjust.OpenFailed", std::current_exception(), "Gui.AdjustOpen");
  }
  busy_ = false;
}

// ---- closing ----

void PairingEditWindow::OnOk() {
  result_ = vm_ ? std::optional(vm_->CurrentPairing()) : std::nullopt;
  accept();
}

void PairingEditWindow::OnCancel() {
  result_.reset();
  reject();
}

void PairingEditWindow::done(int result) {
  if (result != QDialog::Accepted) result_.reset();
  closed_ = true;
  QDialog::done(result);
}

std::optional<Core::Matching::Pairing> PairingEditWindow::Edit(std::shared_ptr<PairingEditViewModel> vm,
                                                               QWidget* owner) {
  PairingEditWindow window(owner);
  window.SetDataContext(std::move(vm));
  window.exec();
  return window.Result();
}

}  // namespace Ruvex::Gui
