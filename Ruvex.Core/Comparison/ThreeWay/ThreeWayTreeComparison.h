#pragma once
// Results of three-way folder and tree comparisons, filled by the three-way
// folder runner: per file triple its book result or why it has none, per
// subfolder triple the result of its contents, and why a book is absent on a
// derived side. A file's or folder's own classes leave out its renaming; the
// tree adds the renamings of its entries.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayTreeComparison;

enum class ThreeWayMissingReason { BookDeleted = 0, FolderDeleted = 1, BookUnreadable = 2, FolderUnreadable = 3 };

const char* ToString(ThreeWayMissingReason reason);

// Why one derived side has no book for a triple.
struct ThreeWayMissing {
  Common::Side Side = Common::Side::A;
  ThreeWayMissingReason Reason = ThreeWayMissingReason::BookDeleted;

  // Not known whether the side really lacks the book (it could not be read).
  bool Unknown() const {
    return Reason == ThreeWayMissingReason::BookUnreadable || Reason == ThreeWayMissingReason::FolderUnreadable;
  }

  std::string ToString() const;
  friend bool operator==(const ThreeWayMissing&, const ThreeWayMissing&) = default;
};

struct ThreeWayFileComparison {
  std::optional<std::string> NameO;
  std::optional<std::string> NameA;
  std::optional<std::string> NameB;
  ThreeWayBookComparison::Ptr Contents;   // by value; none when not compared as books
  std::optional<ThreeWayClass> Presence;  // the class of the file's existence; none when unchanged
  std::optional<ThreeWayMissing> Missing;
  std::optional<std::string> Error;        // why the triple could not be compared
  SideLetters UnreadSides = NoLetters();   // by identity
  SideLetters VirtualSides = NoLetters();  // sides whose containing folder could not be listed
  SharedList<UnreadNote> UnreadNotes;
  std::optional<ThreeWayClass> Unreadable;  // the class given because a book could not be read

  std::optional<Common::Side> DeletedIn() const;
  bool IsError() const { return Error.has_value(); }
  std::optional<ThreeWayClass> Rename() const;
  // Presence, Unreadable, then the classes of the contents (no Rename).
  std::vector<ThreeWayClass> Classes() const;
  ThreeWayResult Result() const;
  bool ResultUnverified() const;
  int ConflictCount() const;

  static const SideLetters& NoLetters();

  std::string ToString() const;
  friend bool operator==(const ThreeWayFileComparison& x, const ThreeWayFileComparison& y);
};

struct ThreeWayDirComparison {
  std::optional<std::string> NameO;
  std::optional<std::string> NameA;
  std::optional<std::string> NameB;
  std::shared_ptr<const ThreeWayTreeComparison> Contents;  // by value
  std::optional<ThreeWayClass> Presence;
  std::optional<std::string> Error;  // names the folders that could not be read
  SideLetters UnreadSides = ThreeWayFileComparison::NoLetters();
  SideLetters VirtualSides = ThreeWayFileComparison::NoLetters();

  std::optional<ThreeWayClass> Rename() const;
  // Presence, then the classes of the contents (its whole subtree).
  std::vector<ThreeWayClass> Classes() const;
  ThreeWayResult Result() const;
  bool ResultUnverified() const;

  std::string ToString() const;
  friend bool operator==(const ThreeWayDirComparison& x, const ThreeWayDirComparison& y);
};

// The contents of one folder level.
class ThreeWayTreeComparison {
 public:
  SharedList<ThreeWayFileComparison> Files;  // by identity
  SharedList<ThreeWayDirComparison> Dirs;

  // Every file's classes, the files' renames, every folder's classes (their
  // subtrees included), then the folders' renames.
  std::vector<ThreeWayClass> Classes() const;
  ThreeWayResult Result() const;
  bool ResultUnverified() const;
  bool HasDiff() const { return Result() != ThreeWayResult::NoDiff; }
  int ConflictCount() const;

  std::string ToString() const;
  friend bool operator==(const ThreeWayTreeComparison&, const ThreeWayTreeComparison&) = default;
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
