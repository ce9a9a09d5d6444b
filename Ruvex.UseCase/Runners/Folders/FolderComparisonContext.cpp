/*
 * Keeps the sheet edits of file pairs in a map keyed by (A index, B index) and brings them along
 * when options, passwords or the file listing change. FileEdit adds entries on demand, while
 * TryGetFileEdit only looks them up. RefreshFileEdits renews the entries in place;
 * CarryOverEditsFrom takes another context's edits, finds their files here by path and stores them
 * under the new indexes. Both go through TryRefresh, drop an edit whose refresh fails and count
 * the manual edits that went with it.
 */
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"

#include <new>

#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"

namespace Ruvex::UseCase {

namespace {

// The name is what follows the last '/': "/in/a.xlsx" gives "a.xlsx", and a path without a slash
// is kept whole.
std::vector<std::string> FolderContextNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  names.reserve(paths.size());
  for (const auto& p : paths) {
    const auto slash = p.find_last_of('/');
    names.push_back(slash == std::string::npos ? p : p.substr(slash + 1));
  }
  return names;
}

// Calling an empty std::function throws, so a missing lookup is answered here as no password.
std::optional<std::string> LookUpPassword(const PasswordLookup& passwords, const std::string& path) {
  return passwords ? passwords(path) : std::nullopt;
}

}  // namespace

// The file names are built from the members FilesA and FilesB, not from the moved-from parameters.
// This relies on the class declaring the file lists before the name lists, because members are
// initialised in declaration order.
FolderComparisonContext::FolderComparisonContext(std::string folderA, std::string folderB,
                                                 std::vector<std::string> filesA, std::vector<std::string> filesB,
                                                 Core::Comparison::ComparisonOptions options,
                                                 Core::Matching::Pairing autoPairing, bool fellBack)
    : FolderA(std::move(folderA)),
      FolderB(std::move(folderB)),
      FilesA(std::move(filesA)),
      FilesB(std::move(filesB)),
      FileNamesA(FolderContextNames(FilesA)),
      FileNamesB(FolderContextNames(FilesB)),
      AutoPairing(std::move(autoPairing)),
      FuzzyMatchingFellBack(fellBack),
      options_(std::move(options)) {}

// The passwords are used only when the edit is created; a stored edit is returned without looking
// at them. If creation throws, nothing is stored and the next request tries again.
std::shared_ptr<FileSheetEdit> FolderComparisonContext::FileEdit(int a, int b,
                                                                 const std::optional<std::string>& passwordA,
                                                                 const std::optional<std::string>& passwordB) {
  if (const auto it = FileEdits.find({a, b}); it != FileEdits.end()) {
    it->second->RetryFuzzyMatchingIfAbandoned(options_);
    return it->second;
  }
  auto edit = FileSheetEdit::Create(FilesA.at(a), FilesB.at(b), options_, passwordA, passwordB);
  FileEdits[{a, b}] = edit;
  return edit;
}

FileSheetEdit* FolderComparisonContext::TryGetFileEdit(int a, int b) const {
  const auto it = FileEdits.find({a, b});
  return it == FileEdits.end() ? nullptr : it->second.get();
}

std::map<std::string, int> FolderComparisonContext::PathIndex(const std::vector<std::string>& paths) {
  std::map<std::string, int> index;
  for (int i = 0; i < static_cast<int>(paths.size()); ++i) index[paths[i]] = i;
  return index;
}

// The two out-of-memory handlers must stand before the catch-all, or running out of memory would
// pass for an unreadable file and cost the user that edit.
bool FolderComparisonContext::TryRefresh(FileSheetEdit& edit, const Core::Comparison::ComparisonOptions& options,
                                         const PasswordLookup& passwords) {
  try {
    edit.Refresh(options, LookUpPassword(passwords, edit.SrcA()), LookUpPassword(passwords, edit.SrcB()));
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const Excel::WorkbookOutOfMemoryException&) {
    throw;
  } catch (...) {
    return false;
  }
}

int FolderComparisonContext::RefreshFileEdits(const PasswordLookup& passwords) {
  int lost = 0;
  // The loop walks a copy because it erases from the map. The copy also keeps `key` and the shared
  // edit alive after their entry is gone.
  const auto entries = FileEdits;
  for (const auto& [key, edit] : entries) {
    // Read before the refresh, which may change the answer: an edit that was manual before and is
    // not afterwards counts as lost, even though its entry stays.
    const bool manual = edit->HasManualEdits(options_);
    if (!TryRefresh(*edit, options_, passwords)) {
      FileEdits.erase(key);
      if (manual) ++lost;
    } else if (manual && !edit->HasManualEdits(options_)) {
      ++lost;
    }
  }
  return lost;
}

int FolderComparisonContext::CarryOverEditsFrom(const FolderComparisonContext& old,
                                                const Core::Matching::Pairing& pairing, bool resetToAutomatic,
                                                const PasswordLookup& passwords) {
  int lost = CarryFileEdits({.OldEdits = old.FileEdits,
                             .OldOptions = old.Options(),
                             .FilesA = FilesA,
                             .FilesB = FilesB,
                             .FilePairing = pairing,
                             .ResetToAutomatic = resetToAutomatic,
                             .Options = options_,
                             .Passwords = passwords,
                             .Edits = FileEdits});
  // Runs over the whole map, so edits that were already here before the carry are pruned too.
  PruneAdjustmentsToPairing(pairing);
  return lost;
}

// An edit whose files are not matched stays in the map and loses only its adjustments.
void FolderComparisonContext::PruneAdjustmentsToPairing(const Core::Matching::Pairing& filePairing) {
  const auto matched = Core::Matching::Pairings::MatchedSet(filePairing);
  for (auto& [key, edit] : FileEdits) {
    if (!matched.contains(key))
      edit->ClearAdjustments();
    else
      edit->PruneAdjustmentsToPairing();
  }
}

void FolderComparisonContext::RestoreEditState(const FolderEditSnapshot& snapshot) {
  FileEditStates::Restore(FileEdits, snapshot.FileEdits);
}

int FolderComparisonContext::CarryFileEdits(const EditCarry& carry) {
  // The names bind by position, so they must follow the field order of EditCarry.
  const auto& [oldEdits, oldOptions, filesA, filesB, filePairing, resetToAutomatic, options, passwords, edits] = carry;
  const auto indexA = PathIndex(filesA);
  const auto indexB = PathIndex(filesB);
  const auto matched = Core::Matching::Pairings::MatchedSet(filePairing);
  int lost = 0;
  for (const auto& [oldKey, edit] : oldEdits) {
    const bool manual = edit->HasManualEdits(oldOptions);
    const auto a = indexA.find(edit->SrcA());
    const auto b = indexB.find(edit->SrcB());
    // The order of the tests matters: the iterators are dereferenced only once both are known to
    // be valid, and the refresh runs last, only for pairs that are still matched. An edit stored
    // under (0, 1) whose files now sit at 2 and 3 is kept if the pairing matches (2, 3).
    const bool kept = a != indexA.end() && b != indexB.end() && matched.contains({a->second, b->second}) &&
                      TryRefresh(*edit, options, passwords);
    if (!kept) {
      if (manual) ++lost;
      continue;
    }
    // A reset discards manual work on request, so it does not add to the lost count.
    if (resetToAutomatic) {
      edit->SetToAuto(options);
      edit->SetPairingConfirmed(false);
      edit->PruneAdjustmentsToPairing();
    } else if (manual && !edit->HasManualEdits(oldOptions)) {
      ++lost;
    }
    // Stores the shared pointer, so the old map and the new one hold the same, already refreshed
    // edit.
    edits[{a->second, b->second}] = edit;
  }
  return lost;
}

}  // namespace Ruvex::UseCase
