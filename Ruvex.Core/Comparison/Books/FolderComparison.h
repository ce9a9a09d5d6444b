#pragma once
// Results of two-way folder and folder-tree comparisons: per workbook file pair
// its book result or the failure that stopped it, per subfolder pair the
// result of the subtree. Built by the runners, read by marks, reports, texts
// and the session record.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"

namespace Ruvex::Core::Comparison {

class TreeComparison;

// The sides ('A', 'B') whose folder at this level could not be read and was
// mirrored from the other side. Compared by identity.
using VirtualSideLetters = SharedList<char>;

struct BookPairComparison {
  std::optional<std::string> NameA;  // absent for a file only on side B
  std::optional<std::string> NameB;  // absent for a file only on side A
  BookComparison::Ptr Comparison;    // absent for a one-sided or failed pair
  std::optional<std::string> Error;  // full paths already reduced to file names
  VirtualSideLetters VirtualSides;

  bool IsMatched() const { return Comparison != nullptr; }
  bool IsError() const { return Error.has_value(); }
  bool IsOnlyA() const { return NameA && !NameB && !Error; }
  bool IsOnlyB() const { return !NameA && NameB && !Error; }
  bool HasCertainDiff() const { return IsOnlyA() || IsOnlyB() || (Comparison && Comparison->HasCertainDiff()); }

  std::string ToString() const;
  friend bool operator==(const BookPairComparison& x, const BookPairComparison& y) {
    const bool same = x.Comparison == y.Comparison || (x.Comparison && y.Comparison && *x.Comparison == *y.Comparison);
    return x.NameA == y.NameA && x.NameB == y.NameB && same && x.Error == y.Error && x.VirtualSides == y.VirtualSides;
  }
};

struct FolderComparison {
  SharedList<BookPairComparison> BookPairs;

  bool HasDiff() const;
  std::string ToString() const;
  friend bool operator==(const FolderComparison&, const FolderComparison&) = default;
};

struct DirPairComparison {
  std::optional<std::string> NameA;  // absent for a folder only on side B
  std::optional<std::string> NameB;
  std::shared_ptr<const TreeComparison> Comparison;  // present for a matched folder pair
  std::shared_ptr<const TreeComparison> OneSide;     // a one-sided folder's contents
  std::optional<std::string> Error;                  // names the sides whose folder could not be read
  VirtualSideLetters VirtualSides;

  bool IsMatched() const { return Comparison != nullptr; }
  // Unlike a file pair, a one-sided folder stays one-sided with an error.
  bool IsOnlyA() const { return NameA && !NameB; }
  bool IsOnlyB() const { return !NameA && NameB; }

  std::string ToString() const;
  friend bool operator==(const DirPairComparison& x, const DirPairComparison& y);
};

// One folder level of a tree comparison.
class TreeComparison {
 public:
  SharedList<BookPairComparison> BookPairs;
  SharedList<DirPairComparison> DirPairs;

  bool HasDiff() const;
  std::string ToString() const;
  friend bool operator==(const TreeComparison&, const TreeComparison&) = default;
};

}  // namespace Ruvex::Core::Comparison
