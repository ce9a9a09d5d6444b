/*
 * Pairs the files and subfolders of two listed folders and keeps the user's changes to those
 * pairings and to the sheets of the file pairs. Child contexts and file edits are made when first
 * asked for, and the methods that count, prune, carry over or capture edits walk down the children
 * that exist by then. The map keys are index pairs into this level's lists, so they mean nothing
 * against another listing; subfolder contexts are therefore carried over by path. Changing a
 * pairing does not touch the edits, which have to be pruned afterwards.
 */
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"

#include "Ruvex.Core/Matching/FileNameFuzzyMatcher.h"
#include "Ruvex.Core/Matching/FuzzyNameMatcher.h"
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"

using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Matching::Pairings;

namespace Ruvex::UseCase {

struct TreeComparisonContext::AutoPairings {
  Pairing Files;
  Pairing Subdirs;
  bool FellBack = false;
};

// The pairings are worked out before the private constructor runs, because the automatic ones are
// const members and must be set in its initializer list. The folders are passed on as copies: the
// order of argument evaluation is not fixed, and moving them could leave the lambda with null
// pointers.
TreeComparisonContext::TreeComparisonContext(DirInfo::Ptr dirA, DirInfo::Ptr dirB,
                                             Core::Comparison::ComparisonOptions options)
    : TreeComparisonContext(dirA, dirB, options, [&] {
        AutoPairings pairings;
        if (options.EnableFuzzyNameMatching) {
          Core::Matching::FileNameFuzzyMatcher files;
          Core::Matching::FuzzyNameMatcher folders;
          pairings.Files = files.MakePairs(dirA->FileNames(), dirB->FileNames());
          pairings.Subdirs = folders.MakePairs(dirA->SubdirNames(), dirB->SubdirNames());
          pairings.FellBack = ReportFuzzyFallbackOf(0, {&files, &folders});
        } else {
          Core::Matching::NameEqualityMatcher exact;
          pairings.Files = exact.MakePairs(dirA->FileNames(), dirB->FileNames());
          pairings.Subdirs = exact.MakePairs(dirA->SubdirNames(), dirB->SubdirNames());
        }
        return pairings;
      }()) {}

// The automatic pairings are copied before the current ones take over the same values by move.
// Members are initialized in the order the class declares them, so the automatic ones must stay
// declared first.
TreeComparisonContext::TreeComparisonContext(DirInfo::Ptr dirA, DirInfo::Ptr dirB,
                                             Core::Comparison::ComparisonOptions options, AutoPairings pairings)
    : DirA(std::move(dirA)),
      DirB(std::move(dirB)),
      AutoFilePairing(pairings.Files),
      AutoSubdirPairing(pairings.Subdirs),
      FilePairing(std::move(pairings.Files)),
      SubdirPairing(std::move(pairings.Subdirs)),
      FuzzyMatchingFellBack(pairings.FellBack),
      options_(std::move(options)) {}

bool TreeComparisonContext::FuzzyMatchingFellBackAnywhere() const {
  if (FuzzyMatchingFellBack) return true;
  for (const auto& [key, child] : SubdirChildren)
    if (child->FuzzyMatchingFellBackAnywhere()) return true;
  return false;
}

// Returns the child made earlier or makes and stores a new one. The checked at() refuses an index
// outside the list, such as the negative one of an unmatched folder. The map holds the child by
// pointer, so the reference stays good while other children are added.
TreeComparisonContext& TreeComparisonContext::SubdirChild(int a, int b) {
  if (const auto it = SubdirChildren.find({a, b}); it != SubdirChildren.end()) return *it->second;
  auto [dirA, dirB] = DirInfo::FillUnreadable(DirA->Subdirs().at(a), DirB->Subdirs().at(b));
  auto child = std::make_shared<TreeComparisonContext>(dirA, dirB, options_);
  SubdirChildren[{a, b}] = child;
  return *child;
}

std::shared_ptr<FileSheetEdit> TreeComparisonContext::FileEdit(int a, int b,
                                                               const std::optional<std::string>& passwordA,
                                                               const std::optional<std::string>& passwordB) {
  // For an edit that exists already the passwords given are not used; they count when the edit is
  // first created.
  if (const auto it = FileEdits.find({a, b}); it != FileEdits.end()) {
    it->second->RetryFuzzyMatchingIfAbandoned(options_);
    return it->second;
  }
  auto edit = FileSheetEdit::Create(DirA->Files().at(a), DirB->Files().at(b), options_, passwordA, passwordB);
  FileEdits[{a, b}] = edit;
  return edit;
}

FileSheetEdit* TreeComparisonContext::TryGetFileEdit(int a, int b) const {
  const auto it = FileEdits.find({a, b});
  return it == FileEdits.end() ? nullptr : it->second.get();
}

// Clears the edits of file pairs and subfolder pairs that are no longer matched, but leaves their
// entries in the maps. If file 0 was paired with 1 and now goes with 2, the edit under {0, 1}
// stays there without adjustments. Returns the matched subfolder keys, so that the caller can go
// on to those children.
std::set<std::pair<int, int>> TreeComparisonContext::PruneOwnAdjustments() {
  const auto matchedFiles = Pairings::MatchedSet(FilePairing);
  for (auto& [key, edit] : FileEdits) {
    if (!matchedFiles.contains(key))
      edit->ClearAdjustments();
    else
      edit->PruneAdjustmentsToPairing();
  }
  auto matchedDirs = Pairings::MatchedSet(SubdirPairing);
  for (auto& [key, child] : SubdirChildren)
    if (!matchedDirs.contains(key)) child->DiscardAllAdjustments();
  return matchedDirs;
}

void TreeComparisonContext::DiscardAllAdjustments() {
  for (auto& [key, edit] : FileEdits) edit->ClearAdjustments();
  for (auto& [key, child] : SubdirChildren) child->DiscardAllAdjustments();
}

// Unmatched children have been emptied by the first call, so the recursion is needed for the
// matched ones alone.
void TreeComparisonContext::PruneAdjustmentsToPairing() {
  const auto matched = PruneOwnAdjustments();
  for (auto& [key, child] : SubdirChildren)
    if (matched.contains(key)) child->PruneAdjustmentsToPairing();
}

std::vector<std::string> TreeComparisonContext::SubdirPaths(const DirInfo& folder) {
  std::vector<std::string> paths;
  for (const auto& sub : folder.Subdirs()) paths.push_back(sub->Path());
  return paths;
}

// Pairings are lists of indices and can be copied between contexts only if both sides list the
// same paths in the same order. Subfolders are compared by path without looking inside, since
// CarryOverEditsFrom asks again at the level below.
bool TreeComparisonContext::StructureEquals(const TreeComparisonContext& other) const {
  return DirA->Files() == other.DirA->Files() && DirB->Files() == other.DirB->Files() &&
         SubdirPaths(*DirA) == SubdirPaths(*other.DirA) && SubdirPaths(*DirB) == SubdirPaths(*other.DirB);
}

bool TreeComparisonContext::DirEquals(const DirInfo& x, const DirInfo& y) {
  if (x.Path() != y.Path() || x.Files() != y.Files() || x.Subdirs().size() != y.Subdirs().size()) return false;
  for (std::size_t i = 0; i < x.Subdirs().size(); ++i)
    if (!DirEquals(*x.Subdirs()[i], *y.Subdirs()[i])) return false;
  return true;
}

int TreeComparisonContext::RefreshFileEdits(const PasswordLookup& passwords) {
  int lost = 0;
  // Works on a copy of the map because entries are erased on the way; the copied pointers also
  // keep an erased edit alive until the loop ends.
  const auto entries = FileEdits;
  for (const auto& [key, edit] : entries) {
    // Has to be read before the refresh, which may drop the manual edits it asks about.
    const bool manual = edit->HasManualEdits(options_);
    if (!FolderComparisonContext::TryRefresh(*edit, options_, passwords)) {
      FileEdits.erase(key);
      if (manual) ++lost;
    } else if (manual && !edit->HasManualEdits(options_)) {
      ++lost;
    }
  }
  for (auto& [key, child] : SubdirChildren) lost += child->RefreshFileEdits(passwords);
  return lost;
}

// Counts a changed pairing as one edit however many pairs were moved, and a file pair as one
// however many changes it holds. A level with a changed file pairing and two edited file pairs
// counts 3, plus what its children add.
int TreeComparisonContext::CountManualEdits() const {
  int count = (FilePairing != AutoFilePairing ? 1 : 0) + (SubdirPairing != AutoSubdirPairing ? 1 : 0);
  for (const auto& [key, edit] : FileEdits)
    if (edit->HasManualEdits(options_)) ++count;
  for (const auto& [key, child] : SubdirChildren) count += child->CountManualEdits();
  return count;
}

int TreeComparisonContext::CarryOverEditsFrom(const TreeComparisonContext& old, bool resetPairings,
                                              const PasswordLookup& passwords, std::optional<bool> resetFileEdits) {
  // Without a choice of its own, the handling of file edits follows that of the pairings.
  const bool resetEdits = resetFileEdits.value_or(resetPairings);
  int lost = 0;
  if (!resetPairings) {
    // With other files or subfolders the old indices would point at the wrong entries, so the
    // automatic pairings stay and each manual pairing counts as lost.
    if (StructureEquals(old)) {
      FilePairing = old.FilePairing;
      SubdirPairing = old.SubdirPairing;
    } else {
      lost += (old.FilePairing != old.AutoFilePairing ? 1 : 0) + (old.SubdirPairing != old.AutoSubdirPairing ? 1 : 0);
    }
  }
  // Comes after the pairings have been taken over, because the file edits are carried against the
  // pairing this level ends up with.
  lost += FolderComparisonContext::CarryFileEdits({.OldEdits = old.FileEdits,
                                                   .OldOptions = old.Options(),
                                                   .FilesA = DirA->Files(),
                                                   .FilesB = DirB->Files(),
                                                   .FilePairing = FilePairing,
                                                   .ResetToAutomatic = resetEdits,
                                                   .Options = options_,
                                                   .Passwords = passwords,
                                                   .Edits = FileEdits});
  const auto dirIndexA = FolderComparisonContext::PathIndex(SubdirPaths(*DirA));
  const auto dirIndexB = FolderComparisonContext::PathIndex(SubdirPaths(*DirB));
  const auto matchedDirs = Pairings::MatchedSet(SubdirPairing);
  for (const auto& [oldKey, oldChild] : old.SubdirChildren) {
    // Looks the old child up by its paths, since its indices may have shifted: a subfolder that
    // was number 2 is number 1 once an earlier one is gone. If a side has disappeared, or the two
    // are no longer matched, the whole old subtree counts as lost.
    const auto a = dirIndexA.find(oldChild->DirA->Path());
    const auto b = dirIndexB.find(oldChild->DirB->Path());
    if (a != dirIndexA.end() && b != dirIndexB.end() && matchedDirs.contains({a->second, b->second}))
      lost += SubdirChild(a->second, b->second).CarryOverEditsFrom(*oldChild, resetPairings, passwords, resetFileEdits);
    else
      lost += oldChild->CountManualEdits();
  }
  // Pruning this level is enough here, as the recursive calls have pruned the children they
  // carried into.
  PruneOwnAdjustments();
  return lost;
}

TreeEditSnapshot TreeComparisonContext::CaptureEditState() const {
  TreeEditSnapshot snapshot{Core::Common::SharedCollection<Pairing>(FilePairing),
                            Core::Common::SharedCollection<Pairing>(SubdirPairing),
                            {},
                            FileEditStates::Capture(FileEdits)};
  for (const auto& [key, child] : SubdirChildren) snapshot.Children.emplace(key, child->CaptureEditState());
  return snapshot;
}

// Puts back a snapshot taken from this same context, as its keys are indices into these lists. A
// child missing from the snapshot was made later and is dropped; SubdirChild makes it anew with
// automatic pairings when it is needed.
void TreeComparisonContext::RestoreEditState(const TreeEditSnapshot& snapshot) {
  FilePairing = *snapshot.FilePairing;
  SubdirPairing = *snapshot.SubdirPairing;
  for (auto it = SubdirChildren.begin(); it != SubdirChildren.end();) {
    const auto state = snapshot.Children.find(it->first);
    if (state == snapshot.Children.end()) {
      it = SubdirChildren.erase(it);
    } else {
      it->second->RestoreEditState(state->second);
      ++it;
    }
  }
  FileEditStates::Restore(FileEdits, snapshot.FileEdits);
}

}  // namespace Ruvex::UseCase
