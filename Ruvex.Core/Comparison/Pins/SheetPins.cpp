/*
 * Provides the shared empty pin set and the text form of a pin set.
 */
#include "Ruvex.Core/Comparison/Pins/SheetPins.h"

#include "Ruvex.Core/Comparison/RecordText.h"

namespace Ruvex::Core::Comparison {

const SheetPins& SheetPins::Empty() {
  // Built at the first call and kept until the program ends, so the reference stays valid.
  static const SheetPins empty;
  return empty;
}

std::string SheetPins::ToString() const {
  return "SheetPins { RowPins = " + RecordText::Of(RowPins) + ", ColumnPins = " + RecordText::Of(ColumnPins) +
         ", RowAntiPins = " + RecordText::Of(RowAntiPins) + ", ColumnAntiPins = " + RecordText::Of(ColumnAntiPins) +
         " }";
}

}  // namespace Ruvex::Core::Comparison
