#pragma once
// Structured references are stored in their long form
// ("Table1[[#This Row],[Price]]") and shown short inside their table
// ("[@Price]"); this brings them into the shown form.

#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formula/TableRange.h"

namespace Ruvex::Excel {

class StructuredReferences {
 public:
  // row and column are the formula cell's 0-based indexes on `sheetPart`.
  static std::string ToDisplay(std::string_view formula, const std::vector<TableRange>& tables,
                               std::string_view sheetPart, int row, int column);
};

}  // namespace Ruvex::Excel
