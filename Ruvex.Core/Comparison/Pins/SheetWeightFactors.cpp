/*
 * Provides the shared empty set of weight factors and the text form of a set.
 */
#include "Ruvex.Core/Comparison/Pins/SheetWeightFactors.h"

#include "Ruvex.Core/Comparison/RecordText.h"

namespace Ruvex::Core::Comparison {

const SheetWeightFactors& SheetWeightFactors::Empty() {
  // Built at the first call; later calls return the same object, so callers may hold the
  // reference.
  static const SheetWeightFactors empty;
  return empty;
}

std::string SheetWeightFactors::ToString() const {
  return "SheetWeightFactors { ColumnFactorsA = " + RecordText::Of(ColumnFactorsA) +
         ", ColumnFactorsB = " + RecordText::Of(ColumnFactorsB) + ", RowFactorsA = " + RecordText::Of(RowFactorsA) +
         ", RowFactorsB = " + RecordText::Of(RowFactorsB) + " }";
}

}  // namespace Ruvex::Core::Comparison
