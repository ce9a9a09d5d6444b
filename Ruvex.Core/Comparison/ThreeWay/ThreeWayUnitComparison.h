#pragma once
// One sheet, VBA module or Power Query query of a three-way book comparison,
// seen on the three books: its names there, its composed comparison, and the
// classes of its existence, its names and its readability.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparison.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayUnitComparison {
 public:
  std::optional<std::string> NameO;  // none for a unit added on a side
  std::optional<std::string> NameA;
  std::optional<std::string> NameB;
  // Present when the unit exists in the origin and in at least one derived
  // book and was compared there.
  ThreeWaySheetComparison::Ptr Contents;
  std::optional<ThreeWayClass> Presence;    // the class of the unit's existence; none when unchanged
  bool NamesChosen = false;                 // the user chose the names: differing names are no renaming
  SideLetters UnreadSides = NoSides();      // 'O', 'A', 'B' of the books whose units could not be read; by identity
  std::optional<ThreeWayClass> Unreadable;  // the class given because some side could not be read

  // None when the names were chosen; the book and folder results add it to their classes.
  std::optional<ThreeWayClass> Rename() const;
  // Presence, Unreadable, then the classes of the contents (no Rename).
  std::vector<ThreeWayClass> Classes() const;
  ThreeWayResult Result() const;
  bool ResultUnverified() const;
  // Presence, then the contents' classes without charts (no Unreadable).
  std::vector<ThreeWayClass> ClassesExceptCharts() const;
  ThreeWayResult ResultExceptCharts() const;
  int ConflictCount() const;

  // This unit itself when it has no contents; else a copy whose contents hold no cells.
  ThreeWayUnitComparison WithoutCells() const;

  // The shared empty list of side letters.
  static const SideLetters& NoSides();

  std::string ToString() const;
  friend bool operator==(const ThreeWayUnitComparison& x, const ThreeWayUnitComparison& y);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
