#pragma once
// Builds the three-way units of a book comparison: a unit from its two
// two-way comparisons, a unit whose whole sheet is missing on one side, a unit
// of a book that is absent on one side; and the tests that tell whether two
// sheets or code units added on both sides are the same.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnitComparison.h"
#include "Ruvex.Core/Model/ICodeUnit.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayUnits {
 public:
  using SameTest = std::function<ThreeWayClass()>;

  struct UnitParts {
    std::optional<std::string> NameO{}, NameA{}, NameB{};
    SheetComparison::Ptr OA{};  // origin against A, when both have the unit
    SheetComparison::Ptr OB{};
    bool ByFormula = false;
    SameTest Same{};  // the class of a unit added on both sides
    UnknownStrikes Strikes{};
    SheetPtr O{};  // the origin sheet as read, or none
  };

  // The names decide the case: in all three: composed; missing on one side:
  // Deleted, the presence that side's (Conflict when the other renamed it);
  // missing on both: Same; added: A, B or the same-test's class. A unit added
  // on both sides without a same-test throws ArgumentNullException("addedBoth").
  static ThreeWayUnitComparison Compose(const UnitParts& parts);
  // A unit of a book triple whose book on `missing` is absent (deleted, or
  // `unknown`: unreadable).
  static ThreeWayUnitComparison InMissingBook(Common::Side missing, bool unknown,
                                              const std::optional<std::string>& nameO,
                                              const std::optional<std::string>& keptName,
                                              const SheetComparison::Ptr& kept, bool byFormula);
  // The contents when the whole sheet is missing on `deleted`: everything the
  // kept side changed collides with the deletion.
  static ThreeWaySheetComparison::Ptr Deleted(Common::Side deleted, const SheetComparison::Ptr& kept, bool byFormula,
                                              bool unknown, UnknownStrikes strikes, const SheetPtr& o);
  // A sheet compared with itself: every line matched, nothing changed.
  static SheetComparison::Ptr Identity(const SheetPtr& sheet);
  // Same, Conflict or ConflictUnverified for two sheets of one name added in A and in B.
  static ThreeWayClass SameSheet(const Model::Sheet& a, const Model::Sheet& b, bool byFormula);
  static std::string ObjectKey(const Model::SheetObject& object);
  static std::string ChartKey(const Model::SheetChart& chart);
  // Equal lines once trailing empty lines are dropped.
  static bool Identical(const Model::ICodeUnit& a, const Model::ICodeUnit& b);
  static std::vector<std::string> WithoutTrailingBlankLines(const std::vector<std::string>& lines);

  // The side records of a sheet missing on one side.
  static ThreeWayLineSide ContainerDeleted(const ThreeWayLineSide& side) {
    return {LineState::ContainerDeleted, side.Place};
  }
  static ThreeWayChartSide ContainerDeletedChart() { return ThreeWayChartSide::With(ItemState::ContainerDeleted); }
  // ConflictUnverified when unknown or already unverified, else Conflict.
  static ThreeWayClass AgainstDeletion(ThreeWayClass cls, bool unknown);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
