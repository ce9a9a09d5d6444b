/*
 * Renders a table's name, sheet part and range bounds as one line of text, which the stream
 * operator also prints.
 */
#include "Ruvex.Excel/Formula/TableRange.h"

namespace Ruvex::Excel {

std::string TableRange::ToString() const {
  return "TableRange { Name = " + Name + ", SheetPart = " + SheetPart + ", FirstRow = " + std::to_string(FirstRow) +
         ", LastRow = " + std::to_string(LastRow) + ", FirstColumn = " + std::to_string(FirstColumn) +
         ", LastColumn = " + std::to_string(LastColumn) + " }";
}

}  // namespace Ruvex::Excel
