#pragma once
// Turns the module or query results of the two halves of a three-way book
// comparison into three-way units: one per origin unit, one per unit added on
// a side; the variants for units some book could not read and for the units of
// a derived book that is absent. A code unit's contents are its line
// comparisons composed as two sheet comparisons are.

#include <optional>
#include <vector>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/CodeComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnitComparison.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayCodeUnits {
 public:
  // `Unit` is VbaModule or PowerQuery. Both lists list the same origin units
  // first, in the origin's order.
  template <class Unit>
  static std::vector<ThreeWayUnitComparison> Units(const std::vector<CodeUnitComparison<Unit>>& oa,
                                                   const std::vector<CodeUnitComparison<Unit>>& ob);
  // Some book's units of this kind could not be read; a list is none when
  // that half has no comparisons of this kind.
  template <class Unit>
  static std::vector<ThreeWayUnitComparison> UnreadUnits(const std::vector<CodeUnitComparison<Unit>>* oa,
                                                         const std::vector<CodeUnitComparison<Unit>>* ob,
                                                         const std::optional<UnreadItems<Unit>>& unreadOA,
                                                         const std::optional<UnreadItems<Unit>>& unreadOB);
  // The units of a triple whose derived book on `missing` is absent, some of
  // them unreadable; none when nothing was unreadable.
  template <class Unit>
  static std::optional<std::vector<ThreeWayUnitComparison>> MissingUnreadUnits(
      Common::Side missing, const std::optional<UnreadItems<Unit>>& unread);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
