/*
 * Lets the user change a pairing by button or drag and hands back the final pairing. Button and
 * drop handlers pass each change to the view model, and the base rebuilds the rows when the model
 * announces them, so nothing here edits a row in place. Handlers get a row index and resolve it
 * through RowAt when they run; what must outlive a change of the rows is copied first. The nested
 * editors run inside RunExclusive, and since the window can close while a worker reads, IsClosed
 * is asked again after the wait.
 */
#include "RuvexGui/Views/PairingEditWindow.h"

#include <QDropEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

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

// The final false is KeysBound, so neither Return nor Escape ends this window. RowFormat is also
// the format by which DraggedRow knows a drag.
PairingEditWindow::PairingEditWindow(QWidget* owner)
    : PairListWindow(owner, {"Pairing.Title.Sheet", QSize(Width, Height), QSize(480, 360), RowFormat, false}) {}

// Title, description and headers are read once, here; later only the rows and the status line
// follow the model, through Observe.
void PairingEditWindow::SetDataContext(std::shared_ptr<PairingEditViewModel> vm) {
  vm_ = std::move(vm);
  if (vm_) {
    setWindowTitle(ToQString(vm_->Title()));
    description_->setText(ToQString(vm_->Description()));
    // SupportsSheetEdit also tells what a row stands for: true means workbook files under two
    // folders, false means sheets under two workbooks. SideCell picks its icons by the same test.
    const bool files = vm_->SupportsSheetEdit();
    PairListParts::FillHeaders({.Host = *headers_,
                                .Visible = vm_->HasHeaders(),
                                .IconKey = files ? "IconFolder" : "IconFile",
                                .IconBrushKey = files ? "IconFolderBrush" : "IconFileBrush",
                                .NameA = vm_->HeaderNameA(),
                                .PathA = vm_->HeaderPathA(),
                                .NameB = vm_->HeaderNameB(),
                                .PathB = vm_->HeaderPathB()});
  }
  // The status goes in as a function, so its text can be read afresh at each announcement.
  Observe(vm_, [this] { return vm_->StatusMessage(); });
}

int PairingEditWindow::RowCount() const { return vm_ ? static_cast<int>(vm_->Rows().size()) : 0; }

// Returns a pointer into the model's own rows, good only until they change, so callers copy the
// row before anything that may change them. A missing model and an index out of range, such as the
// -1 of a foreign drag, both give null.
const PairRowVm* PairingEditWindow::RowAt(int index) const {
  if (!vm_ || index < 0 || index >= static_cast<int>(vm_->Rows().size())) return nullptr;
  return &vm_->Rows()[static_cast<std::size_t>(index)];
}

// A side without a name gets an empty slot, which keeps the other side in its column.
QWidget* PairingEditWindow::SideCell(const PairRowVm& row, bool sideA) {
  const auto& name = sideA ? row.NameA : row.NameB;
  if (!name) return PairListParts::Slot();
  const bool chart = sideA ? row.IsChartA() : row.IsChartB();
  const auto tip = sideA ? row.ChartTipA() : row.ChartTipB();
  PairListParts::CellLook look;
  look.Matched = row.IsMatched();
  look.Redundant = sideA ? row.IsOnlyA() : row.IsOnlyB();
  // The file test comes first, so chart and sheet icons appear only in the sheet pairing.
  look.IconKey = vm_->SupportsSheetEdit() ? "IconFile" : chart ? "IconChartSheet" : "IconSheet";
  look.IconBrushKey = vm_->SupportsSheetEdit() ? "IconFileBrush" : "IconSheetBrush";
  look.Name = ToQString(*name);
  look.Tip = tip ? ToQString(*tip) : QString();
  look.NeedsPassword = sideA ? row.NeedsPasswordA() : row.NeedsPasswordB();
  look.PasswordReady = sideA ? row.PasswordReadyA() : row.PasswordReadyB();
  // The lock handler runs long after this call, when `row` may no longer exist, so it holds a
  // copy.
  const PairRowVm copy = row;
  look.OnLock = [this, copy] {
    if (vm_ && vm_->CanSetPassword()) vm_->SetPassword(&copy);
  };
  return PairListParts::Cell(look);
}

// Unlike RowAt this does not check the index: it must be below RowCount and the model must be set.
void PairingEditWindow::FillRow(RowFrame& frame, int index) {
  const PairRowVm& row = vm_->Rows()[static_cast<std::size_t>(index)];
  std::vector<PairListParts::RowButton> buttons;
  if (vm_->SupportsSheetEdit())
    buttons.push_back({"Pairing.SheetCombo.Tip", "IconPencil", "BrandTextBrush", 13, "SheetEditButton",
                       [this, index] { OnSheetEdit(index); }});
  if (row.CanAdjust())
    buttons.push_back({"Pairing.Adjust.Tip", "IconPencil", "BrandTextBrush", 13, "AdjustButton",
                       [this, index] { OnAdjustEdit(index); }});
  // Unpair holds a copy of the row, while the two edit buttons hold the index and look the row up
  // when clicked.
  buttons.push_back({"Pairing.Unpair.Tip", "IconClose", "InkMutedBrush", 11, "UnpairButton", [this, copy = row] {
                       if (vm_) vm_->Unpair(&copy);
                     }});
  PairListParts::LayOutRow(frame, SideCell(row, true), PairListParts::Buttons(row.IsMatched(), buttons),
                           SideCell(row, false));
}

void PairingEditWindow::OnOpened() {
  if (!vm_) return;
  const QString warning = Tr("Window.Warning");
  if (vm_->Folder() && vm_->Folder()->FuzzyMatchingFellBack)
    MessageDialogWindow::Show(this, Tr("Vm.FuzzyMatchingFallbackInDialogFlat"), warning);
  // The window may have been closed while the first message was up, in which case the second is
  // not shown.
  if (vm_->SheetFuzzyFellBack() && !IsClosed())
    MessageDialogWindow::Show(this, Tr("Vm.FuzzyMatchingFallbackSheetsInDialog"), warning);
}

// ---- drag and drop ----

void PairingEditWindow::OnRowPressed(RowFrame& frame, QMouseEvent* event) {
  // Only a left press on a one-sided row starts a drag; a matched row has to be split first.
  if (event->button() != Qt::LeftButton || !vm_) return;
  const PairRowVm* row = RowAt(frame.RowIndex());
  if (!row || row->IsMatched()) return;
  const PairRowVm dragged = *row;
  MarkBlockedRows(&dragged);
  // StartRowDrag returns when the drag has ended, so the dimming set above lasts exactly that
  // long. Both ways out undo it, since otherwise a failed drag would leave rows dimmed and the
  // mismatch message standing.
  try {
    StartRowDrag(frame);
  } catch (...) {
    MarkBlockedRows(nullptr);
    ClearKindMismatchMessage();
    throw;
  }
  MarkBlockedRows(nullptr);
  ClearKindMismatchMessage();
}

// The direction of the drag does not matter, only that the rows fill opposite sides. With row 2
// only in A and row 5 only in B, 2 onto 5 and 5 onto 2 both pass if the kinds agree; two rows only
// in A fail, as does a row dropped on itself.
bool PairingEditWindow::CanDrop(int dragged, int target) const {
  const PairRowVm* x = RowAt(dragged);
  const PairRowVm* y = RowAt(target);
  if (!x || !y || dragged == target) return false;
  const bool opposite = (x->IsOnlyA() && y->IsOnlyB()) || (x->IsOnlyB() && y->IsOnlyA());
  return opposite && vm_->CanPairKinds(*x, *y);
}

// RowAt gives null without a model, so `vm_` is set whenever the last test is reached.
bool PairingEditWindow::IsKindMismatch(int dragged, int target) const {
  const PairRowVm* x = RowAt(dragged);
  const PairRowVm* y = RowAt(target);
  return x && y && vm_->IsBlockedFor(*x, *y);
}

// Null clears the mark on every row, because the condition is then false for each.
void PairingEditWindow::MarkBlockedRows(const PairRowVm* dragged) {
  for (RowFrame* frame : RowFrames()) {
    const PairRowVm* row = RowAt(frame->RowIndex());
    StyleClass::Set(frame, "blocked", dragged && row && vm_->IsBlockedFor(*dragged, *row));
  }
}

// Compares the text so that only the mismatch message is removed and any other status stays.
void PairingEditWindow::ClearKindMismatchMessage() {
  if (vm_ && vm_->StatusMessage() == Loc::Get("Pairing.KindMismatch")) vm_->SetStatusMessage(std::nullopt);
}

void PairingEditWindow::OnRowDragOver(RowFrame& frame, QDragMoveEvent* event) {
  if (!vm_) return;
  const int dragged = DraggedRow(*event);
  // A drag of another format gives -1 here, which is neither droppable nor a mismatch.
  AnswerDrag(*event, frame, CanDrop(dragged, frame.RowIndex()));
  if (IsKindMismatch(dragged, frame.RowIndex()))
    vm_->SetStatusMessage(Loc::Get("Pairing.KindMismatch"));
  else
    ClearKindMismatchMessage();
}

void PairingEditWindow::OnRowDrop(RowFrame& frame, QDropEvent* event) {
  // Comes before every test, so the highlight goes even when the drop is refused.
  SetDropTarget(nullptr);
  if (!vm_) return;
  const int dragged = DraggedRow(*event);
  const int target = frame.RowIndex();
  if (CanDrop(dragged, target)) {
    // Connect changes the rows that RowAt points into, so both are copied before it runs.
    const PairRowVm x = *RowAt(dragged);
    const PairRowVm y = *RowAt(target);
    // Sorts the two rows by side, whichever was dragged. If x is only in B and y only in A, `a`
    // becomes y and `b` becomes x, so Connect gets the A index first.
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
    // The worker fills `fetch` through a reference, so this frame has to stay until AwaitWorker
    // returns. A fetch that needs no read skips the worker.
    if (fetch.NeedsRead()) AwaitWorker([&fetch] { fetch.Read(); });
    return fetch;
  };
  std::optional<FileEditFetch> fetch;
  try {
    fetch.emplace(read());
  } catch (const Excel::WrongWorkbookPasswordException& wrong) {
    // Kept so that a declined renewal reports the original failure.
    const auto first = std::current_exception();
    // Only a password already remembered for this file is worth renewing; in other cases the
    // caller gets the exception.
    if (call.IsClosed() || !call.Passwords || !call.Passwords->HasPassword(wrong.Path())) throw;
    if (!call.RenewPassword(wrong.Path())) std::rethrow_exception(first);
    if (call.IsClosed()) return;
    // This second read is outside the try block, so another wrong password goes to the caller and
    // the user is asked only once.
    fetch.emplace(read());
  }
  // A late read is dropped: nothing is stored or opened for a closed window.
  if (call.IsClosed()) return;
  const auto edit = call.Finish(*fetch);
  auto nested = PairingEditViewModel::ForSheetEdit(edit, call.PathA, call.PathB, call.Passwords, call.ConsiderRowGaps,
                                                   call.ConsiderColumnGaps, call.ReadFormulas);
  // The nested window works on the same `edit` object, so its state is saved before the window is
  // shown and put back when it ends without OK.
  const auto state = edit->CaptureState();
  const auto result = PairingEditWindow::Edit(nested, call.Owner);
  if (result)
    edit->ConfirmPairing(*result);
  else
    edit->RestoreState(state);
}

void PairingEditWindow::OnSheetEdit(int rowIndex) {
  const PairRowVm* found = RowAt(rowIndex);
  if (!found || !found->IsMatched()) return;
  // The window stays usable during the read and its rows may change, so the handler owns a copy of
  // the row instead of the pointer.
  RunExclusive([this, row = *found] {
    vm_->SetStatusMessage(std::nullopt);
    try {
      // The callbacks borrow `row` and `this`; that holds because the call returns only after the
      // nested window has ended.
      EditSheetsOfFilePair({.Begin = [this, &row] { return vm_->BeginFileEdit(&row); },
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
      // Failures end here. IsClosed is passed along so that one arriving after closing is not
      // reported.
      PairListParts::ReportFailure(this, IsClosed(), "Pairing.SheetEditFailed", std::current_exception(),
                                   "Gui.SheetEdit");
    }
  });
}

void PairingEditWindow::OnAdjustEdit(int rowIndex) {
  const PairRowVm* found = RowAt(rowIndex);
  if (!found || !found->IsMatched()) return;
  RunExclusive([this, row = *found] {
    vm_->SetStatusMessage(std::nullopt);
    try {
      // The current adjustments are taken here; only the sheet reading runs on the worker.
      auto editor = AwaitWorker(vm_->AdjustEditorReader(&row));
      // The window may have closed during the wait; the prepared editor is then dropped unseen.
      if (IsClosed()) return;
      const auto result = SheetAdjustWindow::Edit(editor, this);
      // Without a result nothing is committed, so cancelling keeps the earlier adjustments.
      if (result) vm_->CommitAdjust(&row, &*result);
    } catch (...) {
      PairListParts::ReportFailure(this, IsClosed(), "Adjust.OpenFailed", std::current_exception(), "Gui.AdjustOpen");
    }
  });
}

// ---- closing ----

void PairingEditWindow::OnOk() {
  // Stored before accept(), which goes through done() and there keeps the result.
  result_ = vm_ ? std::optional(vm_->CurrentPairing()) : std::nullopt;
  accept();
}

void PairingEditWindow::OnCancel() {
  result_.reset();
  reject();
}

// OK, Cancel and the title-bar close all pass through here, so no path but OK can leave a result
// behind.
void PairingEditWindow::done(int result) {
  if (result != QDialog::Accepted) result_.reset();
  PairListWindow::done(result);
}

// exec() blocks until the window ends; the result is copied out before the local window is
// destroyed.
std::optional<Core::Matching::Pairing> PairingEditWindow::Edit(std::shared_ptr<PairingEditViewModel> vm,
                                                               QWidget* owner) {
  PairingEditWindow window(owner);
  window.SetDataContext(std::move(vm));
  window.exec();
  return window.Result();
}

}  // namespace Ruvex::Gui
