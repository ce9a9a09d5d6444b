#pragma once
// The two-way mark of every kind of result, from a sheet to a whole tree: the
// single definition of what each result is called in every front end.

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/CodeComparison.h"
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/Books/NameDiff.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"

namespace Ruvex::Core::Comparison {

class TwoWayMarks {
 public:
  static TwoWayContent Of(const SheetComparison& sheet);
  // As Of, but MaybeDiffers when otherwise the same and the strike styles were unreadable.
  static TwoWayMark OfSheetComparison(const SheetComparison& sheet);
  static TwoWayMark Of(const SheetPairComparison& pair, bool ignoreNames);
  static TwoWayMark Of(const ICodeComparison& unit);
  static TwoWayMark Of(const NameDiff& name);
  static TwoWayMark Of(const BookComparison& book);
  static TwoWayMark Of(const BookPairComparison& pair);
  static TwoWayMark Of(const FolderComparison& folder);
  // A folder pair as a row: its own files only.
  static TwoWayMark OfRow(const DirPairComparison& dir);
  static TwoWayMark OfRow(const TreeComparison& root);
  // For a tree that comes a level at a time and is not kept: a subfolder pair
  // as a row, given the content of its own files (as TwoWayMark::Of over their
  // marks); and what the pair itself adds to the whole tree's mark besides its
  // contents, an unread folder's MaybeDiffers aside.
  static TwoWayMark OfRow(const DirPairComparison& dir, TwoWayContent ownFiles);
  static TwoWayMark OfEntry(const DirPairComparison& dir);
  // The whole tree, walked depth first and only until its first certain difference.
  static TwoWayMark Of(const TreeComparison& tree);
};

}  // namespace Ruvex::Core::Comparison
