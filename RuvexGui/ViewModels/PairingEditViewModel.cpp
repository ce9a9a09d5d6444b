/*
 * Lets the user change which sheets or files of two sides belong together. The pairing is the real
 * state and the rows are a picture of it: Connect and Disconnect replace the pairing and then
 * rebuild every row, so row pointers do not survive a change. Editors for a single pair are opened
 * from a matched row, either through the folder's file edits or through the adjust port. Both
 * routes split collecting the inputs from the slow reading, so that the reading can be done apart
 * from the model.
 */
#include "RuvexGui/ViewModels/PairingEditViewModel.h"

#include <stdexcept>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"

namespace Ruvex::Gui {

using Core::Comparison::SheetPairAdjustments;
using Core::Matching::Pairings;
using Core::Model::SheetKind;

namespace {

// Absent list, negative index and index past the end all give nothing. BuildRows relies on this,
// since an unpaired entry has a negative index on its missing side.
template <class T>
std::optional<T> At(const std::optional<std::vector<T>>& list, int index) {
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return std::nullopt;
  return (*list)[static_cast<std::size_t>(index)];
}

std::optional<std::string> NameAt(const std::vector<std::string>& names, int index) {
  if (index < 0 || index >= static_cast<int>(names.size())) return std::nullopt;
  return names[static_cast<std::size_t>(index)];
}

}  // namespace

PairingEditViewModel::PairingEditViewModel(Params params) : p_(std::move(params)) {
  // Kinds are looked up with the index of the name, so a list of another length cannot be trusted
  // to line up. With 3 names and 2 kinds the whole list is dropped; the kinds then count as
  // unknown, which blocks no pairing.
  if (p_.KindsA && p_.KindsA->size() != p_.NamesA.size()) p_.KindsA.reset();
  if (p_.KindsB && p_.KindsB->size() != p_.NamesB.size()) p_.KindsB.reset();
  pairing_ = p_.InitialPairing;
  BuildRows();
}

// Builds the model for the sheets of one file pair, with an adjust port that works on the given
// edit.
std::shared_ptr<PairingEditViewModel> PairingEditViewModel::ForSheetEdit(
    std::shared_ptr<UseCase::FileSheetEdit> edit, const std::string& pathA, const std::string& pathB,
    std::shared_ptr<FilePasswordPort> passwords, bool considerRowGaps, bool considerColumnGaps, bool readFormulas) {
  if (!edit) throw Core::Common::ArgumentNullException("edit");
  auto port = std::make_shared<SheetAdjustPort>();
  // The worker reads sheets by name: the names are copied now, and the port's
  // passwords are safe to read from any thread.
  port->LoadSheetPair = [namesA = edit->SheetNamesA(), namesB = edit->SheetNamesB(), pathA, pathB, passwords,
                         readFormulas](int a, int b) {
    // Without a password port the files are read with no password.
    const auto password = [&passwords](const std::string& path) -> Excel::ExcelReader::Password {
      if (!passwords) return std::nullopt;
      return passwords->Password(path);
    };
    auto sheetA =
        Excel::ExcelReader::ReadSheet(pathA, namesA.at(static_cast<std::size_t>(a)), readFormulas, password(pathA));
    auto sheetB =
        Excel::ExcelReader::ReadSheet(pathB, namesB.at(static_cast<std::size_t>(b)), readFormulas, password(pathB));
    return std::pair<SheetAdjustPort::SheetPtr, SheetAdjustPort::SheetPtr>(std::move(sheetA), std::move(sheetB));
  };
  // Both functions hold the edit by shared_ptr, so it lives as long as the port. Adjustments are
  // written straight into it and do not wait for the pairing to be accepted.
  port->AdjustmentsFor = [edit](int a, int b) { return edit->AdjustmentsFor(a, b); };
  port->SetAdjustments = [edit](int a, int b, const SheetPairAdjustments& adjustments) {
    edit->SetAdjustments(a, b, adjustments);
  };
  port->ConsiderRowGaps = considerRowGaps;
  port->ConsiderColumnGaps = considerColumnGaps;

  Params params;
  params.NamesA = edit->SheetNamesA();
  params.NamesB = edit->SheetNamesB();
  params.InitialPairing = edit->SheetPairing();
  params.HeaderPathA = pathA;
  params.HeaderPathB = pathB;
  params.AdjustPort = std::move(port);
  params.KindsA = edit->SheetKindsA();
  params.KindsB = edit->SheetKindsB();
  params.SheetFuzzyFellBack = edit->FuzzyMatchingFellBack();
  return std::make_shared<PairingEditViewModel>(std::move(params));
}

std::string PairingEditViewModel::Title() const {
  return Localization::Loc::Get(p_.Folder ? "Pairing.Title.File" : "Pairing.Title.Sheet");
}

std::string PairingEditViewModel::Description() const {
  return Localization::Loc::Get(p_.Folder ? "Pairing.Desc.File" : "Pairing.Desc.Sheet");
}

bool PairingEditViewModel::CompareByFormula() const {
  // An explicit choice wins over the folder's option; with neither, values are compared.
  if (p_.CompareByFormula) return *p_.CompareByFormula;
  return p_.Folder ? p_.Folder->CompareByFormula() : false;
}

// Starts from nothing each time, which ends the life of all earlier rows. Callers that received a
// row pointer must not use it after this has run.
void PairingEditViewModel::BuildRows() {
  rows_.clear();
  rows_.reserve(pairing_.size());
  for (const auto& entry : pairing_) {
    PairRowVm row;
    if (entry.A >= 0) row.AIndex = entry.A;
    if (entry.B >= 0) row.BIndex = entry.B;
    row.NameA = NameAt(p_.NamesA, entry.A);
    row.NameB = NameAt(p_.NamesB, entry.B);
    row.PathA = At(p_.PathsA, entry.A);
    row.PathB = At(p_.PathsB, entry.B);
    // Assigns only the base part of the row and leaves its names and indexes alone. It has to come
    // after the two paths are set, because Probe is asked about exactly those.
    static_cast<RowPasswordState&>(row) = RowPasswordState::Probe(p_.Passwords.get(), row.PathA, row.PathB);
    row.KindA = At(p_.KindsA, entry.A);
    row.KindB = At(p_.KindsB, entry.B);
    row.SupportsAdjust = p_.AdjustPort != nullptr;
    rows_.push_back(std::move(row));
  }
  RaiseChanged(Properties::Rows);
}

void PairingEditViewModel::Connect(int aIndex, int bIndex) {
  pairing_ = Pairings::Connect(pairing_, aIndex, bIndex);
  BuildRows();
}

void PairingEditViewModel::Disconnect(int aIndex, int bIndex) {
  pairing_ = Pairings::Disconnect(pairing_, aIndex, bIndex);
  BuildRows();
}

void PairingEditViewModel::Unpair(const PairRowVm* row) {
  // The two indexes are passed on as plain numbers, so it does no harm that the rebuild in
  // Disconnect destroys the row they came from.
  if (row && row->IsMatched()) Disconnect(*row->AIndex, *row->BIndex);
}

bool PairingEditViewModel::CanPairKinds(const PairRowVm& x, const PairRowVm& y) const {
  // Meant for one-sided rows: a row that is not only on side A answers with the kind of side B,
  // and that includes a matched row.
  const auto kindOf = [](const PairRowVm& row) { return row.IsOnlyA() ? row.KindA : row.KindB; };
  const auto kx = kindOf(x);
  const auto ky = kindOf(y);
  // An unknown kind fits everything. A chart sheet only in A and a worksheet only in B are
  // refused, but the same chart sheet goes with a sheet of unknown kind.
  return !kx || !ky || *kx == *ky;
}

// Blocks only rows from opposite sides whose kinds differ. Two rows of the same side give false
// here, so false does not mean that they can be paired.
bool PairingEditViewModel::IsBlockedFor(const PairRowVm& dragged, const PairRowVm& row) const {
  const bool opposite = (dragged.IsOnlyA() && row.IsOnlyB()) || (dragged.IsOnlyB() && row.IsOnlyA());
  return opposite && !CanPairKinds(dragged, row);
}

void PairingEditViewModel::SetPassword(const PairRowVm* row) {
  // The flag turns away a second request that arrives while the first still has its prompt open.
  if (!row || !p_.Passwords || settingPassword_) return;
  settingPassword_ = true;
  RaiseChanged(Properties::CanSetPassword);
  // The row may be rebuilt while a prompt is open: work from copies.
  const auto pathA = row->PathA;
  const auto pathB = row->PathB;
  try {
    RowPasswordState::EnsurePasswords(*p_.Passwords, pathA, pathB);
  } catch (...) {
    // Without this reset a failing prompt would leave the flag set, and every later request would
    // return at once.
    settingPassword_ = false;
    RaiseChanged(Properties::CanSetPassword);
    throw;
  }
  settingPassword_ = false;
  RaiseChanged(Properties::CanSetPassword);
  BuildRows();
}

// The rows are rebuilt whatever the outcome, since even a failed renewal may have changed the
// password state they show.
bool PairingEditViewModel::RenewPasswordAsync(const std::string& path) {
  if (!p_.Passwords) {
    BuildRows();
    return false;
  }
  const bool renewed = p_.Passwords->RenewPasswordAsync(path);
  BuildRows();
  return renewed;
}

const PairRowVm& PairingEditViewModel::RequireMatched(const PairRowVm* row) const {
  if (!row) throw Core::Common::ArgumentNullException("row");
  if (!row->IsMatched()) throw std::logic_error("The row is not a matched pair.");
  return *row;
}

const SheetAdjustPort& PairingEditViewModel::RequirePort() const {
  if (!p_.AdjustPort) throw std::logic_error("This pairing has no alignment editor.");
  return *p_.AdjustPort;
}

// Gathers paths, options and passwords from the model into a fetch of its own. The files are found
// by index in the folder's lists, the passwords by the paths in the row, so a row without a path
// passes no password.
FileEditFetch PairingEditViewModel::BeginFileEdit(const PairRowVm* row) const {
  const PairRowVm& matched = RequireMatched(row);
  if (!p_.Folder) throw std::logic_error("This pairing has no folder.");
  const auto password = [this](const std::optional<std::string>& path) -> OptText {
    if (!path || !p_.Passwords) return std::nullopt;
    return p_.Passwords->Password(*path);
  };
  auto& folder = *p_.Folder;
  return FileEditFetch::Begin({.Edits = folder.FileEdits,
                               .Options = folder.Options(),
                               .AIndex = *matched.AIndex,
                               .BIndex = *matched.BIndex,
                               .PathA = folder.FilesA.at(static_cast<std::size_t>(*matched.AIndex)),
                               .PathB = folder.FilesB.at(static_cast<std::size_t>(*matched.BIndex)),
                               .PasswordA = password(matched.PathA),
                               .PasswordB = password(matched.PathB)});
}

// Call this only with a fetch from BeginFileEdit, which has already refused a pairing without a
// folder; the pointer is not tested again here.
std::shared_ptr<UseCase::FileSheetEdit> PairingEditViewModel::FinishFileEdit(FileEditFetch& fetch) const {
  return fetch.Finish(p_.Folder->FileEdits);
}

// Does both steps in a row, so the caller waits for the whole reading.
std::shared_ptr<UseCase::FileSheetEdit> PairingEditViewModel::FileEditFor(const PairRowVm* row) const {
  auto fetch = BeginFileEdit(row);
  return FinishFileEdit(fetch);
}

std::function<std::shared_ptr<SheetAdjustEditViewModel>()> PairingEditViewModel::AdjustEditorReader(
    const PairRowVm* row) const {
  const PairRowVm& matched = RequireMatched(row);
  const SheetAdjustPort& port = RequirePort();
  const int a = *matched.AIndex;
  const int b = *matched.BIndex;
  // Captures copies and not the model, so the function can run on a worker and after the rows have
  // been rebuilt. The adjustments are those of this moment; a commit made before the function runs
  // is not seen by it.
  return [load = port.LoadSheetPair, adjustments = port.AdjustmentsFor(a, b), rowGaps = port.ConsiderRowGaps,
          columnGaps = port.ConsiderColumnGaps, a, b] {
    auto [sheetA, sheetB] = load(a, b);
    return std::make_shared<SheetAdjustEditViewModel>(std::move(sheetA), std::move(sheetB), adjustments, rowGaps,
                                                      columnGaps);
  };
}

std::shared_ptr<SheetAdjustEditViewModel> PairingEditViewModel::AdjustEditorFor(const PairRowVm* row) const {
  return AdjustEditorReader(row)();
}

void PairingEditViewModel::CommitAdjust(const PairRowVm* row, const SheetPairAdjustments* adjustments) {
  if (!row) throw Core::Common::ArgumentNullException("row");
  if (!adjustments) throw Core::Common::ArgumentNullException("adjustments");
  const PairRowVm& matched = RequireMatched(row);
  // No rebuild is needed, because a row shows whether it can be adjusted but not the adjustments
  // themselves.
  RequirePort().SetAdjustments(*matched.AIndex, *matched.BIndex, *adjustments);
}

PairingEditViewModel::OptText PairingEditViewModel::DisplayName(const OptText& path) {
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // With "/data/books/" the trailing slash is already gone, so the last slash is the one before
  // "books" and that name is returned. A text without a slash is returned whole, and "///" ends as
  // an empty string.
  const auto slash = rest.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  // Empty only when nothing but separators was given: the trimmed text is then empty too.
  return std::string(last.empty() ? rest : last);
}

}  // namespace Ruvex::Gui
