/*
 * Rolls the outcome of a folder comparison up from its leaves. A file joins its own classes with
 * those of its book, a folder joins its own with those of the tree below it, and a tree joins its
 * files and folders, so the recursion alternates between folder and tree until a level has no
 * subfolders. Results, unverified flags and conflict counts are all reduced from these lists,
 * which are rebuilt on each call.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClasses.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayResults.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

namespace {
// A null pointer and an empty list both print as "[]".
std::string LettersText(const SideLetters& letters) {
  return letters ? Text::ListOf(*letters, [](char c) { return std::string(1, c); }) : std::string("[]");
}
}  // namespace

const char* ToString(ThreeWayMissingReason reason) {
  switch (reason) {
    case ThreeWayMissingReason::BookDeleted:
      return "BookDeleted";
    case ThreeWayMissingReason::FolderDeleted:
      return "FolderDeleted";
    case ThreeWayMissingReason::BookUnreadable:
      return "BookUnreadable";
    case ThreeWayMissingReason::FolderUnreadable:
      return "FolderUnreadable";
  }
  return "?";
}

// Unknown is printed next to the reason it is derived from: BookUnreadable gives true,
// FolderDeleted gives false.
std::string ThreeWayMissing::ToString() const {
  return std::string("ThreeWayMissing { Side = ") + Common::ToString(Side) +
         ", Reason = " + ThreeWay::ToString(Reason) + ", Unknown = " + BoolText(Unknown()) + " }";
}

// The empty list is created once, on the first call, and shared from then on. Because side letters
// are compared by identity, two records that keep this default are equal on them, while a
// separately allocated empty list would count as different.
const SideLetters& ThreeWayFileComparison::NoLetters() {
  static const SideLetters none = std::make_shared<const std::vector<char>>();
  return none;
}

// Names a side only when its book is known to be gone. Missing with side B and FolderDeleted gives
// B; side B with BookUnreadable gives nothing, and so does an empty Missing.
std::optional<Common::Side> ThreeWayFileComparison::DeletedIn() const {
  if (Missing && !Missing->Unknown()) return Missing->Side;
  return std::nullopt;
}

std::optional<ThreeWayClass> ThreeWayFileComparison::Rename() const {
  return ThreeWayClasses::RenameOf(NameO, NameA, NameB);
}

// Error adds no class of its own. A triple with only Error set therefore yields an empty list, and
// callers have to ask IsError to tell it from an unchanged one.
std::vector<ThreeWayClass> ThreeWayFileComparison::Classes() const {
  std::vector<ThreeWayClass> out;
  if (Presence) out.push_back(*Presence);
  if (Unreadable) out.push_back(*Unreadable);
  if (Contents) {
    const auto inner = Contents->Classes();
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

ThreeWayResult ThreeWayFileComparison::Result() const { return ThreeWayResults::Of(Classes()); }
bool ThreeWayFileComparison::ResultUnverified() const { return ThreeWayResults::IsUnverified(Classes()); }
int ThreeWayFileComparison::ConflictCount() const { return ThreeWayResults::ConflictCount(Classes()); }

bool operator==(const ThreeWayFileComparison& x, const ThreeWayFileComparison& y) {
  // Contents are compared by value, with the pointer test first so that two null pointers match
  // and a shared object needs no deep comparison.
  const bool sameContents = x.Contents == y.Contents || (x.Contents && y.Contents && *x.Contents == *y.Contents);
  return x.NameO == y.NameO && x.NameA == y.NameA && x.NameB == y.NameB && sameContents && x.Presence == y.Presence &&
         x.Missing == y.Missing && x.Error == y.Error && x.UnreadSides == y.UnreadSides &&
         x.VirtualSides == y.VirtualSides && x.UnreadNotes == y.UnreadNotes && x.Unreadable == y.Unreadable;
}

std::string ThreeWayFileComparison::ToString() const {
  const auto notes = Text::ListOf(UnreadNotes, [](const UnreadNote& n) { return n.Text(); });
  // Held in a local because DeletedIn() returns a new optional on each call, and the text below
  // both tests and reads it.
  const auto deleted = DeletedIn();
  return "ThreeWayFileComparison { NameO = " + Text::Optional(NameO) + ", NameA = " + Text::Optional(NameA) +
         ", NameB = " + Text::Optional(NameB) + ", Contents = " + (Contents ? Contents->ToString() : "") +
         ", Presence = " + Text::Optional(Presence) + ", Missing = " + Text::Optional(Missing) +
         ", DeletedIn = " + (deleted ? Common::ToString(*deleted) : "") + ", Error = " + Text::Optional(Error) +
         ", UnreadSides = " + LettersText(UnreadSides) + ", VirtualSides = " + LettersText(VirtualSides) +
         ", UnreadNotes = " + notes + ", IsError = " + BoolText(IsError()) +
         ", Unreadable = " + Text::Optional(Unreadable) + ", Rename = " + Text::Optional(Rename()) +
         ", Classes = " + Text::Classes(Classes()) + ", Result = " + ThreeWay::ToString(Result()) +
         ", ResultUnverified = " + BoolText(ResultUnverified()) +
         ", ConflictCount = " + std::to_string(ConflictCount()) + " }";
}

std::optional<ThreeWayClass> ThreeWayDirComparison::Rename() const {
  return ThreeWayClasses::RenameOf(NameO, NameA, NameB);
}

// The contents bring the classes of the whole subtree, including the renames of the entries inside
// it, which the inner tree has already added. The rename of this folder itself is still missing
// from the list and comes from the tree that holds it.
std::vector<ThreeWayClass> ThreeWayDirComparison::Classes() const {
  std::vector<ThreeWayClass> out;
  if (Presence) out.push_back(*Presence);
  if (Contents) {
    const auto inner = Contents->Classes();
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

ThreeWayResult ThreeWayDirComparison::Result() const { return ThreeWayResults::Of(Classes()); }
bool ThreeWayDirComparison::ResultUnverified() const { return ThreeWayResults::IsUnverified(Classes()); }

bool operator==(const ThreeWayDirComparison& x, const ThreeWayDirComparison& y) {
  // Two distinct trees are compared through the tree's defaulted operator, that is, by their Files
  // and Dirs lists.
  const bool sameContents = x.Contents == y.Contents || (x.Contents && y.Contents && *x.Contents == *y.Contents);
  return x.NameO == y.NameO && x.NameA == y.NameA && x.NameB == y.NameB && sameContents && x.Presence == y.Presence &&
         x.Error == y.Error && x.UnreadSides == y.UnreadSides && x.VirtualSides == y.VirtualSides;
}

std::string ThreeWayDirComparison::ToString() const {
  return "ThreeWayDirComparison { NameO = " + Text::Optional(NameO) + ", NameA = " + Text::Optional(NameA) +
         ", NameB = " + Text::Optional(NameB) + ", Contents = " + (Contents ? Contents->ToString() : "") +
         ", Presence = " + Text::Optional(Presence) + ", Rename = " + Text::Optional(Rename()) +
         ", Error = " + Text::Optional(Error) + ", UnreadSides = " + LettersText(UnreadSides) +
         ", VirtualSides = " + LettersText(VirtualSides) + ", Classes = " + Text::Classes(Classes()) +
         ", Result = " + ThreeWay::ToString(Result()) + ", ResultUnverified = " + BoolText(ResultUnverified()) + " }";
}

// An empty folder level gives an empty list. The classes are copied again at each level on the way
// up, so asking a deep tree is not free.
std::vector<ThreeWayClass> ThreeWayTreeComparison::Classes() const {
  std::vector<ThreeWayClass> out;
  for (const auto& f : Files) {
    const auto inner = f.Classes();
    out.insert(out.end(), inner.begin(), inner.end());
  }
  // A second pass, so that renames follow the classes of all files. If the first file has classes
  // A and Same, and the second has B and is renamed, the list is A, Same, B, then the class of the
  // rename.
  for (const auto& f : Files)
    if (const auto rename = f.Rename()) out.push_back(*rename);
  for (const auto& d : Dirs) {
    const auto inner = d.Classes();
    out.insert(out.end(), inner.begin(), inner.end());
  }
  // Adds only the renames of the folders on this level; those further down arrived with the
  // classes of the loop above.
  for (const auto& d : Dirs)
    if (const auto rename = d.Rename()) out.push_back(*rename);
  return out;
}

ThreeWayResult ThreeWayTreeComparison::Result() const { return ThreeWayResults::Of(Classes()); }
bool ThreeWayTreeComparison::ResultUnverified() const { return ThreeWayResults::IsUnverified(Classes()); }
// Counts over the whole subtree, renames included, because Classes() has already descended into
// it.
int ThreeWayTreeComparison::ConflictCount() const { return ThreeWayResults::ConflictCount(Classes()); }

// Prints the subtree in full, and each nested record rebuilds its own class lists, so the text and
// the work grow quickly with depth.
std::string ThreeWayTreeComparison::ToString() const {
  return "ThreeWayTreeComparison { Files = " + Text::Records(Files) + ", Dirs = " + Text::Records(Dirs) +
         ", Classes = " + Text::Classes(Classes()) + ", Result = " + ThreeWay::ToString(Result()) +
         ", ResultUnverified = " + BoolText(ResultUnverified()) + ", HasDiff = " + BoolText(HasDiff()) +
         ", ConflictCount = " + std::to_string(ConflictCount()) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
