/*
 * Shows the node's two pairing lists as rows and writes edits straight back into them. Connect and
 * Unpair put a new list into the node and then call Rebuild, which discards the rows, so a row
 * pointer taken from Rows() must not be used after either call. A file pair is opened in two
 * steps, BeginFileEdit and then FinishFileEdit, which share the node's store of file edits. The
 * password port may be null, and the password state of file rows is probed again at each rebuild.
 */
#include "RuvexGui/ViewModels/TreeEditViewModel.h"

#include <stdexcept>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "RuvexGui/ViewModels/PairingEditViewModel.h"

namespace Ruvex::Gui {

using Core::Matching::Pairings;

TreeEditViewModel::TreeEditViewModel(UseCase::TreeComparisonContext* node, std::shared_ptr<FilePasswordPort> passwords,
                                     bool considerRowGaps, bool considerColumnGaps,
                                     std::optional<bool> compareByFormula)
    : node_(node),
      passwords_(std::move(passwords)),
      considerRowGaps_(considerRowGaps),
      considerColumnGaps_(considerColumnGaps),
      compareByFormula_(compareByFormula) {
  // Must come before Rebuild, which dereferences the node at once.
  if (!node_) throw Core::Common::ArgumentNullException("node");
  Rebuild();
}

// A value given to the constructor wins, even false; without one the node's option is read at each
// call.
bool TreeEditViewModel::CompareByFormula() const {
  return compareByFormula_.value_or(node_->Options().CompareByFormula);
}

const std::string& TreeEditViewModel::HeaderPathA() const { return node_->DirA->Path(); }
const std::string& TreeEditViewModel::HeaderPathB() const { return node_->DirB->Path(); }
TreeEditViewModel::OptText TreeEditViewModel::HeaderNameA() const {
  return PairingEditViewModel::DisplayName(HeaderPathA());
}
TreeEditViewModel::OptText TreeEditViewModel::HeaderNameB() const {
  return PairingEditViewModel::DisplayName(HeaderPathB());
}

// Rows follow the order of the pairing lists, folders before files. A negative index means that
// side has no partner: an entry with A = 2 and B = -1 becomes a row with AIndex 2 and no BIndex,
// so IsOnlyA() holds.
void TreeEditViewModel::Rebuild() {
  rows_.clear();
  // An index outside the list gives no text instead of reading past the end, which also covers the
  // negative index of a missing side.
  const auto nameAt = [](const std::vector<std::string>& names, int index) -> OptText {
    if (index < 0 || index >= static_cast<int>(names.size())) return std::nullopt;
    return names[static_cast<std::size_t>(index)];
  };
  const auto& dirA = *node_->DirA;
  const auto& dirB = *node_->DirB;
  for (const auto& entry : node_->SubdirPairing) {
    TreeItemRowVm row;
    row.IsFolder = true;
    if (entry.A >= 0) row.AIndex = entry.A;
    if (entry.B >= 0) row.BIndex = entry.B;
    row.NameA = nameAt(dirA.SubdirNames(), entry.A);
    row.NameB = nameAt(dirB.SubdirNames(), entry.B);
    rows_.push_back(std::move(row));
  }
  for (const auto& entry : node_->FilePairing) {
    TreeItemRowVm row;
    if (entry.A >= 0) row.AIndex = entry.A;
    if (entry.B >= 0) row.BIndex = entry.B;
    row.NameA = nameAt(dirA.FileNames(), entry.A);
    row.NameB = nameAt(dirB.FileNames(), entry.B);
    row.PathA = nameAt(dirA.Files(), entry.A);
    row.PathB = nameAt(dirB.Files(), entry.B);
    // Assigns the password base of the row alone, leaving the indexes, names and paths as set. The
    // paths must be filled in first, since Probe works from them.
    static_cast<RowPasswordState&>(row) = RowPasswordState::Probe(passwords_.get(), row.PathA, row.PathB);
    rows_.push_back(std::move(row));
  }
  RaiseChanged(Properties::Rows);
}

// The new list is complete before it replaces the old one, so an exception from Pairings leaves
// both the node and the rows as they were.
void TreeEditViewModel::Connect(bool isFolder, int aIndex, int bIndex) {
  auto& pairing = isFolder ? node_->SubdirPairing : node_->FilePairing;
  pairing = Pairings::Connect(pairing, aIndex, bIndex);
  Rebuild();
}

// The row may lie in rows_, so its indexes are read before Rebuild destroys it. A null or
// one-sided row is ignored.
void TreeEditViewModel::Unpair(const TreeItemRowVm* row) {
  if (!row || !row->IsMatched()) return;
  auto& pairing = row->IsFolder ? node_->SubdirPairing : node_->FilePairing;
  pairing = Pairings::Disconnect(pairing, *row->AIndex, *row->BIndex);
  Rebuild();
}

UseCase::TreeComparisonContext* TreeEditViewModel::SubdirChildFor(const TreeItemRowVm* row) {
  if (!row || !row->IsFolder || !row->IsMatched()) return nullptr;
  return &node_->SubdirChild(*row->AIndex, *row->BIndex);
}

// Unlike Unpair, a null, folder or one-sided row throws here. The paths come from the node by
// index, and at() throws if an index no longer fits the file list.
FileEditFetch TreeEditViewModel::BeginFileEdit(const TreeItemRowVm* row) const {
  if (!row) throw Core::Common::ArgumentNullException("row");
  if (!row->IsMatched() || row->IsFolder) throw std::logic_error("The row is not a matched file pair.");
  const auto password = [this](const OptText& path) -> OptText {
    if (!path || !passwords_) return std::nullopt;
    return passwords_->Password(*path);
  };
  return FileEditFetch::Begin({.Edits = node_->FileEdits,
                               .Options = node_->Options(),
                               .AIndex = *row->AIndex,
                               .BIndex = *row->BIndex,
                               .PathA = node_->DirA->Files().at(static_cast<std::size_t>(*row->AIndex)),
                               .PathB = node_->DirB->Files().at(static_cast<std::size_t>(*row->BIndex)),
                               .PasswordA = password(row->PathA),
                               .PasswordB = password(row->PathB)});
}

// Takes the same fetch that BeginFileEdit returned and hands it the node's edits once more.
std::shared_ptr<UseCase::FileSheetEdit> TreeEditViewModel::FinishFileEdit(FileEditFetch& fetch) const {
  return fetch.Finish(node_->FileEdits);
}

// Both steps in one call, on the caller's thread.
std::shared_ptr<UseCase::FileSheetEdit> TreeEditViewModel::FileEditFor(const TreeItemRowVm* row) const {
  auto fetch = BeginFileEdit(row);
  return FinishFileEdit(fetch);
}

// The flag turns away a second call made while EnsurePasswords is still running, and
// CanSetPassword() reports it. The paths are copied because a Rebuild in the meantime would
// destroy the row. An exception clears the flag and passes on without a rebuild.
void TreeEditViewModel::SetPassword(const TreeItemRowVm* row) {
  if (!row || row->IsFolder || !passwords_ || settingPassword_) return;
  settingPassword_ = true;
  const auto pathA = row->PathA;
  const auto pathB = row->PathB;
  try {
    RowPasswordState::EnsurePasswords(*passwords_, pathA, pathB);
  } catch (...) {
    settingPassword_ = false;
    throw;
  }
  settingPassword_ = false;
  Rebuild();
}

// The rows are rebuilt even when the renewal fails or there is no port; the result is false
// without a port.
bool TreeEditViewModel::RenewPasswordAsync(const std::string& path) {
  const bool renewed = passwords_ && passwords_->RenewPasswordAsync(path);
  Rebuild();
  return renewed;
}

}  // namespace Ruvex::Gui
