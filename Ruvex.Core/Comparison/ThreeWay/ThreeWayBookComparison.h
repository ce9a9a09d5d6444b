#pragma once
// The three-way result of one workbook triple: the two two-way book results
// (the origin is their side A), one unit per sheet, the defined-name changes
// and the module and query units. Immutable once built; the runners add the
// unread styles on a copy.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayNameChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnitComparison.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayBookComparison {
 public:
  using Ptr = std::shared_ptr<const ThreeWayBookComparison>;

  BookComparison::Ptr OA;  // by value
  BookComparison::Ptr OB;
  SharedList<ThreeWayUnitComparison> Sheets;            // lists by identity
  std::optional<SharedList<ThreeWayNameChange>> Names;  // none when names were not compared
  std::optional<SharedList<ThreeWayUnitComparison>> Modules;
  std::optional<SharedList<ThreeWayUnitComparison>> Queries;
  std::optional<Comparison::UnreadStyles> UnreadStyles;  // set by the runners

  // The class unreadable strike styles give the book; none without unread styles.
  std::optional<ThreeWayClass> StylesUnreadable() const;
  // The styles' class, every sheet unit's classes, their renames, the names'
  // classes, then the modules' and queries' classes and renames.
  std::vector<ThreeWayClass> Classes() const;
  ThreeWayResult Result() const;
  bool ResultUnverified() const;
  bool HasDiff() const { return Result() != ThreeWayResult::NoDiff; }
  int ConflictCount() const;

  // A copy for storing: both two-way results and every sheet unit without cells.
  Ptr WithoutCells() const;

  std::string ToString() const;
  friend bool operator==(const ThreeWayBookComparison& x, const ThreeWayBookComparison& y);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
