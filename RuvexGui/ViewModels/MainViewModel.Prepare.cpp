/*
 * Prepares a workbook, folder or tree comparison from the two target paths, keeps it in prepared_
 * and reuses it until the paths, the fuzzy option or the sources change, carrying the user's edits
 * over where they fit. The Ensure methods give false only when a path is missing; failures are
 * thrown, and BusyReading turns them into a message for the editors. The pairing and tree editors
 * prepare first, note the present edits, and put them back when the dialog is cancelled. Sheet
 * mode stands apart: it reads its two sheets anew and keeps its adjustments in sheetAdjustments_.
 */
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/AdjustmentCarryOver.h"
#include "Ruvex.UseCase/Runners/FileEditState.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/ViewModels/MainViewModel.Prepared.h"
#include "RuvexGui/ViewModels/MainViewModel.Renewing.h"
#include "RuvexGui/ViewModels/PairingEditViewModel.h"
#include "RuvexGui/ViewModels/SheetAdjustEditViewModel.h"

namespace Ruvex::Gui {

using Localization::Loc;
using UseCase::Telemetry::ErrorReporting;

namespace {

// Compares by the shared path rule instead of character by character, so two spellings which that
// rule treats as one path name the same workbook. A path not yet recorded matches nothing.
bool RecordedPathIs(const std::optional<std::string>& a, const std::string& b) {
  return a && Core::Common::PathIdentity::Comparer().Equals(*a, b);
}

// Validate reports a pairing that does not suit the sheet counts by throwing. These two exception
// types are taken as the answer no; others pass on.
bool PairingFits(const Core::Matching::Pairing& pairing, const UseCase::BookComparisonContext& context) {
  try {
    Core::Matching::Pairings::Validate(pairing, static_cast<int>(context.SheetsA.size()),
                                       static_cast<int>(context.SheetsB.size()), "pairing");
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  } catch (const std::out_of_range&) {
    return false;
  }
}

}  // namespace

// A workbook comparison is prepared once and reused while the sources and the
// fuzzy option are unchanged; a re-preparation keeps the user's pairing and
// adjustments as far as they still fit, and says so when they do not.
bool MainViewModel::EnsureBookPreparedAsync() {
  auto& state = *prepared_;
  const auto pathA = PathOf(TargetSlot::A), pathB = PathOf(TargetSlot::B);
  if (!pathA || !pathB) return false;
  // Exact equality is required to return the kept book. The looser sameByRule further down decides
  // only whether the user's edits may be carried over.
  const bool samePaths = state.BookPathA == pathA && state.BookPathB == pathB;
  const auto& old = state.Book;
  const bool sourcesChanged = samePaths && old && !old->SourcesUnchanged();
  // A kept book whose fuzzy matching fell back is prepared again for another attempt, but not once
  // the user has edited the pairing, because a retry replaces it with the automatic one.
  const bool retry =
      samePaths && old && old->ReadDiagnostics.HasSheetFuzzyMatchingFallbacks() && !state.BookPairingEdited;
  if (samePaths && old && !state.BookFuzzyChanged && !sourcesChanged && !retry) return true;

  const auto options = BuildOptions();
  const auto passwords = passwordMap_;
  const std::string a = *pathA, b = *pathB;
  auto fresh = ReadRenewingPasswordAsync([&] {
    return std::make_shared<const UseCase::BookComparisonContext>(
        UseCase::BookComparisonRunner::Prepare(a, b, options, passwords->Find(a), passwords->Find(b)));
  });
  const bool sameByRule = RecordedPathIs(state.BookPathA, a) && RecordedPathIs(state.BookPathB, b);
  // `old` is a reference to state.Book and will show the new book once that is assigned below.
  // This copy keeps the former one alive for the comparisons and the carry-over.
  const auto previous = old;
  // For the same workbooks the old and new structures are compared. Without a former book to
  // compare with, it is enough that the present pairing fits the new sheet counts.
  const bool structureSame =
      sameByRule && previous ? fresh->StructureEquals(*previous) : PairingFits(state.BookPairing, *fresh);
  state.Book = fresh;
  bool editsLost = false;
  const bool keepPairing = !retry && sameByRule && !state.BookFuzzyChanged && structureSame;
  if (!keepPairing) {
    // The loss is told only when the change came from the sources. A switched fuzzy option or
    // other workbooks replace the pairing without a word, and a pairing equal to the automatic one
    // held no edits to lose.
    if (!retry && sameByRule && !state.BookFuzzyChanged && previous && state.BookPairing != previous->AutoPairing)
      editsLost = true;
    state.BookPairing = fresh->AutoPairing;
    state.BookPairingEdited = false;
  }
  // Cleared only after the read has succeeded. Had it thrown, the flag, the former book and its
  // paths would all still stand, and the next run would prepare again.
  state.BookFuzzyChanged = false;
  if (!sameByRule) {
    state.BookAdjustments.clear();
  } else if (structureSame) {
    PruneBookAdjustments();
  } else {
    // Adjustments are keyed by sheet indices, which may point to other sheets once the structure
    // has changed, so they are moved by sheet name. BookPairing must already be the new one at
    // this point. If 3 entries go in and 2 come out, an edit was lost and the user is told.
    const auto before = state.BookAdjustments.size();
    state.BookAdjustments = previous ? UseCase::AdjustmentCarryOver::BySheetName(
                                           state.BookAdjustments, previous->SheetNamesA(), previous->SheetNamesB(),
                                           fresh->SheetNamesA(), fresh->SheetNamesB(), state.BookPairing)
                                     : Core::Comparison::SheetPairAdjustmentsMap{};
    if (state.BookAdjustments.size() < before) editsLost = true;
  }
  state.BookPathA = a;
  state.BookPathB = b;
  NotifySourceRefreshAsync(sourcesChanged, editsLost);
  return true;
}

void MainViewModel::PruneBookAdjustments() {
  auto& adjustments = prepared_->BookAdjustments;
  if (adjustments.empty()) return;
  // Only pairs that are still matched keep their adjustments: with sheet 0 of A matched to sheet 1
  // of B, an entry for {0, 1} stays and one for {0, 0} goes.
  const auto matched = Core::Matching::Pairings::MatchedSet(prepared_->BookPairing);
  std::erase_if(adjustments, [&](const auto& entry) { return !matched.contains(entry.first); });
}

bool MainViewModel::EnsureFolderPreparedAsync() {
  auto& state = *prepared_;
  const auto pathA = PathOf(TargetSlot::A), pathB = PathOf(TargetSlot::B);
  if (!pathA || !pathB) return false;
  const auto options = BuildOptions();
  const std::string a = *pathA, b = *pathB;
  // A copy of the pointer, so the former context outlives the assignment to state.Folder and its
  // edits can still be read.
  const auto old = state.Folder;
  const UseCase::PasswordLookup lookup = [passwords = passwordMap_](const std::string& path) {
    return passwords->Find(path);
  };
  const bool samePaths = old && state.FolderPathA == a && state.FolderPathB == b;
  const bool retry = samePaths && old->FuzzyMatchingFellBack && !state.FolderPairingEdited;
  // True only when a kept context exists for these very paths, so `old` is not null in the branch
  // that reuses it.
  const bool check = samePaths && !state.FolderFuzzyChanged && !retry;
  bool sourcesChanged = false, editsLost = false;
  // With an unchanged structure the context and its pairing stay, and only the edits of the single
  // files are refreshed. A count above zero means that some of them were lost.
  if (check && AwaitRunWorker([&] { return UseCase::FolderComparisonRunner::StructureUnchanged(a, b, old.get()); })) {
    editsLost = AwaitRunWorker([&] { return old->RefreshFileEdits(lookup); }) > 0;
  } else {
    auto fresh = AwaitRunWorker([&] { return UseCase::FolderComparisonRunner::Prepare(a, b, options); });
    const bool fuzzyChanged = state.FolderFuzzyChanged;
    const auto oldPairing = state.FolderPairing;
    // Edits are carried over only between preparations of the same two folders. For other folders
    // nothing is taken along, and the count of 0 keeps the user from being told of a loss.
    const int lost = AwaitRunWorker([&] {
      if (retry) return fresh->CarryOverEditsFrom(*old, fresh->AutoPairing, false, lookup);
      if (samePaths) return fresh->CarryOverEditsFrom(*old, fresh->AutoPairing, fuzzyChanged, lookup);
      return 0;
    });
    // A retry reports lost edits but no change of sources. In the second case the option and the
    // paths are the same and no retry was due, so only a changed structure can have led here.
    if (retry) {
      editsLost = lost > 0;
    } else if (samePaths && !fuzzyChanged) {
      sourcesChanged = true;
      // The pairing is replaced by the automatic one below, so one that differed from the former
      // automatic pairing is a lost edit too, even when every file edit was carried over.
      editsLost = lost > 0 || oldPairing != old->AutoPairing;
    }
    state.Folder = fresh;
    state.FolderPairing = fresh->AutoPairing;
    state.FolderPairingEdited = false;
  }
  state.FolderFuzzyChanged = false;
  state.FolderPathA = a;
  state.FolderPathB = b;
  NotifySourceRefreshAsync(sourcesChanged, editsLost);
  return true;
}

// Takes the same route as the folder preparation, except that the tree holds its pairings itself.
// There is no separate pairing to reset or to compare, and the count from the carry-over alone
// tells whether edits were lost.
bool MainViewModel::EnsureTreePreparedAsync() {
  auto& state = *prepared_;
  const auto pathA = PathOf(TargetSlot::A), pathB = PathOf(TargetSlot::B);
  if (!pathA || !pathB) return false;
  const auto options = BuildOptions();
  const std::string a = *pathA, b = *pathB;
  const auto old = state.Tree;
  const UseCase::PasswordLookup lookup = [passwords = passwordMap_](const std::string& path) {
    return passwords->Find(path);
  };
  const bool samePaths = old && state.TreePathA == a && state.TreePathB == b;
  const bool retry = samePaths && old->FuzzyMatchingFellBackAnywhere() && !state.TreeEdited;
  const bool check = samePaths && !state.TreeFuzzyChanged && !retry;
  bool sourcesChanged = false, editsLost = false;
  if (check && AwaitRunWorker([&] { return UseCase::TreeComparisonRunner::StructureUnchanged(a, b, old.get()); })) {
    editsLost = AwaitRunWorker([&] { return old->RefreshFileEdits(lookup); }) > 0;
  } else {
    // State is replaced only after both worker steps have succeeded; if one throws, the kept tree
    // and its flags remain as they were.
    auto fresh = AwaitRunWorker([&] { return UseCase::TreeComparisonRunner::Prepare(a, b, options); });
    const bool fuzzyChanged = state.TreeFuzzyChanged;
    const int lost = AwaitRunWorker([&] {
      if (retry) return fresh->CarryOverEditsFrom(*old, true, lookup, false);
      if (samePaths) return fresh->CarryOverEditsFrom(*old, fuzzyChanged, lookup);
      return 0;
    });
    if (retry) {
      editsLost = lost > 0;
    } else if (samePaths && !fuzzyChanged) {
      sourcesChanged = true;
      editsLost = lost > 0;
    }
    state.Tree = fresh;
    state.TreeEdited = false;
  }
  state.TreeFuzzyChanged = false;
  state.TreePathA = a;
  state.TreePathB = b;
  NotifySourceRefreshAsync(sourcesChanged, editsLost);
  return true;
}

// With the paths cleared as well, no later run can take its targets for the prepared ones, so the
// Ensure methods start afresh. Book adjustments lie beside the book and need clearing of their
// own, while folder and tree edits belong to their contexts.
void MainViewModel::InvalidatePrepared() {
  auto& state = *prepared_;
  state.Book.reset();
  state.BookPathA = state.BookPathB = std::nullopt;
  state.Folder.reset();
  state.FolderPathA = state.FolderPathB = std::nullopt;
  state.Tree.reset();
  state.TreePathA = state.TreePathB = std::nullopt;
  state.BookAdjustments.clear();
  sheetAdjustments_ = {};
}

// The prepared books stay for the next run, which reads them no more; the
// bytes decrypted for them are needed only by the run that follows their
// preparation, and go when it has ended, or when the window closes, rather
// than live on in memory. A later run decrypts again for its painting.
void MainViewModel::ForgetDecryptedBytes() {
  if (const auto& book = prepared_->Book) Excel::WorkbookCrypto::ForgetKeptBytes(book->Decryption);
}

// The reading before an editor opens: busy meanwhile; a failure is reported
// under `tag` and shown as a read error, and gives false like a read that
// found nothing to edit. Once the main window has closed, nothing is.
bool MainViewModel::BusyReading(std::string_view tag, const std::function<bool()>& read) {
  SetIsBusy(true);
  const IdleAtEnd idle{*this};
  try {
    return read();
  } catch (const Core::Common::OperationCancelled&) {
    // A cancelled read is not a failure, so it is neither reported nor shown.
    return false;
  } catch (const std::exception& failure) {
    if (IsClosed()) return false;
    ErrorReporting::ReportCaught(std::current_exception(), tag);
    ShowError(Loc::Format("Vm.ReadError", failure.what()));
    return false;
  }
}

// --- editors --------------------------------------------------------------------

void MainViewModel::EditPairingAsync() {
  // Sheet mode and recursive folders have editors of their own. Workbooks and flat folders share
  // the pairing dialog below.
  if (mode_ == ComparisonMode::Sheet) {
    EditSheetAdjustAsync();
    return;
  }
  if (mode_ == ComparisonMode::Folder && recursive_) {
    EditTreePairingAsync();
    return;
  }
  // Tested before the preparation, so that nothing is read when there is no dialog to show it.
  if (!EditPairingDialogAsync) return;
  const bool folder = mode_ == ComparisonMode::Folder;
  if (!BusyReading("Gui.PreparePairing",
                   [&] { return folder ? EnsureFolderPreparedAsync() : EnsureBookPreparedAsync(); }))
    return;
  auto& state = *prepared_;
  if (!folder) {
    const auto& book = *state.Book;
    // The alignment editor of a matched pair works on the sheets this
    // preparation already read, and its edits go straight into the book's
    // adjustments (put back below when the pairing editor is cancelled).
    auto port = std::make_shared<SheetAdjustPort>();
    // The lambda holds the book by a pointer of its own, so the indices keep referring to the same
    // sheets even if state.Book is replaced while the editor is open.
    port->LoadSheetPair = [prepared = state.Book](int a, int b) {
      return std::pair(prepared->SheetsA.at(static_cast<std::size_t>(a)),
                       prepared->SheetsB.at(static_cast<std::size_t>(b)));
    };
    port->AdjustmentsFor = [this](int a, int b) {
      const auto& adjustments = prepared_->BookAdjustments;
      const auto it = adjustments.find({a, b});
      return it == adjustments.end() ? Core::Comparison::SheetPairAdjustments::Empty() : it->second;
    };
    port->SetAdjustments = [this](int a, int b, const Core::Comparison::SheetPairAdjustments& adjustment) {
      // An empty adjustment is erased instead of stored, which matches AdjustmentsFor, where a
      // pair without an entry reads as Empty().
      if (adjustment.IsEmpty())
        prepared_->BookAdjustments.erase({a, b});
      else
        prepared_->BookAdjustments[{a, b}] = adjustment;
    };
    port->ConsiderRowGaps = ConsiderRowGaps();
    port->ConsiderColumnGaps = ConsiderColumnGaps();
    auto vm = std::make_shared<PairingEditViewModel>(
        PairingEditViewModel::Params{.NamesA = book.SheetNamesA(),
                                     .NamesB = book.SheetNamesB(),
                                     .InitialPairing = state.BookPairing,
                                     .HeaderPathA = PathOf(TargetSlot::A),
                                     .HeaderPathB = PathOf(TargetSlot::B),
                                     .AdjustPort = std::move(port),
                                     .KindsA = book.SheetKindsA(),
                                     .KindsB = book.SheetKindsB(),
                                     .SheetFuzzyFellBack = book.ReadDiagnostics.HasSheetFuzzyMatchingFallbacks()});
    // Must be a copy taken before the dialog opens, because the port writes to the same map while
    // the dialog is shown.
    const auto adjustments = state.BookAdjustments;
    if (const auto edited = EditPairingDialogAsync(vm)) {
      state.BookPairing = *edited;
      state.BookPairingEdited = true;
      // Comes after the new pairing is stored, since the pruning reads it from prepared_.
      PruneBookAdjustments();
    } else {
      state.BookAdjustments = adjustments;
    }
    return;
  }
  auto context = state.Folder;
  auto vm =
      std::make_shared<PairingEditViewModel>(PairingEditViewModel::Params{.NamesA = context->FileNamesA,
                                                                          .NamesB = context->FileNamesB,
                                                                          .InitialPairing = state.FolderPairing,
                                                                          .PathsA = context->FilesA,
                                                                          .PathsB = context->FilesB,
                                                                          .Passwords = Passwords(),
                                                                          .Folder = context,
                                                                          .HeaderPathA = PathOf(TargetSlot::A),
                                                                          .HeaderPathB = PathOf(TargetSlot::B),
                                                                          .ConsiderRowGaps = ConsiderRowGaps(),
                                                                          .ConsiderColumnGaps = ConsiderColumnGaps(),
                                                                          .CompareByFormula = CompareByFormula()});
  // File edits live in the context itself, so they are captured before the dialog opens as the way
  // back from a cancel. The pairing needs no capture, because it is stored only when the dialog
  // returns one.
  const UseCase::FolderEditSnapshot snapshot{UseCase::FileEditStates::Capture(context->FileEdits)};
  if (const auto edited = EditPairingDialogAsync(vm)) {
    state.FolderPairing = *edited;
    state.FolderPairingEdited = true;
    context->PruneAdjustmentsToPairing(*edited);
  } else {
    context->RestoreEditState(snapshot);
  }
}

void MainViewModel::EditSheetAdjustAsync() {
  if (!EditAdjustAsync || !SelectedSheetOf(TargetSlot::A) || !SelectedSheetOf(TargetSlot::B)) return;
  // Refreshing the lists can take a selection away, so both are tested again; the dereferences
  // below rely on it.
  if (!EnsureSheetListsFreshWhileBusy() || !SelectedSheetOf(TargetSlot::A) || !SelectedSheetOf(TargetSlot::B)) return;
  const auto kindA = SelectedSheetKind(TargetSlot::A), kindB = SelectedSheetKind(TargetSlot::B);
  if (!kindA || !kindB) return;
  // Turned away before anything is read, and one chart sheet on either side is enough.
  if (*kindA == Core::Model::SheetKind::ChartSheet || *kindB == Core::Model::SheetKind::ChartSheet) {
    ShowWarning(Loc::Get("Vm.AdjustNotForChartSheet"));
    return;
  }
  // The worker reads from these copies and not from the view model's own state.
  const std::string pathA = *PathOf(TargetSlot::A), pathB = *PathOf(TargetSlot::B);
  const std::string sheetA = *SelectedSheetOf(TargetSlot::A), sheetB = *SelectedSheetOf(TargetSlot::B);
  const bool formulas = CompareByFormula();
  const auto passwords = passwordMap_;
  // Declared outside the callback because BusyReading hands back only a bool; the sheets read by
  // the worker leave through this variable.
  std::pair<Excel::ExcelReader::SheetPtr, Excel::ExcelReader::SheetPtr> sheets;
  if (!BusyReading("Gui.ReadSheetsForAdjust", [&] {
        sheets = AwaitRunWorker([&] {
          auto a = Excel::ExcelReader::ReadSheet(pathA, sheetA, formulas, passwords->Find(pathA));
          auto b = Excel::ExcelReader::ReadSheet(pathB, sheetB, formulas, passwords->Find(pathB));
          return std::pair{std::move(a), std::move(b)};
        });
        return true;
      }))
    return;
  auto vm = std::make_shared<SheetAdjustEditViewModel>(sheets.first, sheets.second, sheetAdjustments_,
                                                       ConsiderRowGaps(), ConsiderColumnGaps());
  // A cancelled dialog returns nothing, and the former adjustments then stay.
  if (const auto adjusted = EditAdjustAsync(vm)) sheetAdjustments_ = *adjusted;
}

void MainViewModel::EditTreePairingAsync() {
  if (!EditTreeAsync) return;
  if (!BusyReading("Gui.PrepareTree", [&] { return EnsureTreePreparedAsync(); })) return;
  // Pruning or restoring below acts on the tree the dialog was given, even if prepared_->Tree has
  // been replaced meanwhile.
  const auto tree = prepared_->Tree;
  // The dialog changes the tree in place and answers only yes or no, so the state before it has to
  // be captured here.
  const auto snapshot = tree->CaptureEditState();
  if (EditTreeAsync(tree, Passwords())) {
    tree->PruneAdjustmentsToPairing();
    // Keeps a later run from preparing the tree again merely because fuzzy matching fell back,
    // which would put the user's edits at risk.
    prepared_->TreeEdited = true;
  } else {
    tree->RestoreEditState(snapshot);
  }
}

}  // namespace Ruvex::Gui
