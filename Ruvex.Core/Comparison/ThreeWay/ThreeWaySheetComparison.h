#pragma once
// The three-way result of one sheet: the origin and both derived sheets, the
// two two-way comparisons it was composed from (the origin is their side A),
// and every row, column, cell, shape and chart change with its class. An
// immutable record held as shared_ptr<const ThreeWaySheetComparison>.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayCellChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayObjectChange.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWaySheetComparison {
 public:
  using Ptr = std::shared_ptr<const ThreeWaySheetComparison>;

  SheetPtr O;  // the three sheets by identity
  SheetPtr A;  // as compared: without strikes when strike styles were unknown
  SheetPtr B;
  SheetComparison::Ptr OA;  // by value
  SheetComparison::Ptr OB;
  SharedList<ThreeWayLineChange> Rows;  // in sheet order
  SharedList<ThreeWayLineChange> Columns;
  SharedList<ThreeWayCellChange> Cells;   // in origin row-major order
  std::optional<Common::Side> DeletedIn;  // the side on which the whole sheet is missing
  bool DeletedSideUnknown = false;        // that side's workbook could not be read
  SharedList<ThreeWayObjectChange> Objects;
  SharedList<ThreeWayChartChange> Charts;

  bool ChartsUncompared() const;
  // AUnknown when O-A's charts were not compared, then BUnknown for O-B's.
  std::vector<ThreeWayClass> UncomparedClasses() const;
  // Rows, Columns, Cells, Objects, Charts, then the uncompared classes.
  std::vector<ThreeWayClass> Classes() const;
  std::vector<ThreeWayClass> ClassesExceptCharts() const;
  ThreeWayResult Result() const;
  bool ResultUnverified() const;
  bool HasDiff() const { return Result() != ThreeWayResult::NoDiff; }
  int ConflictCount() const;
  std::vector<UnreadNote> UnreadNotes() const;

  // A copy whose three sheets and two comparisons hold no cells; every list
  // of changes is shared with this record.
  Ptr WithoutCells() const;

  std::string ToString() const;
  friend bool operator==(const ThreeWaySheetComparison& x, const ThreeWaySheetComparison& y);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
